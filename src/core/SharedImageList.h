#pragma once

// The process-wide picture list: the program's built-in pictures at positions 1 to 26 and the
// company logo that the login may add at 27. Pictures are addressed by a 1-based position or by
// a text key (matched without regard to case). QImage based, so it works without a GUI.

#include <QImage>
#include <QList>
#include <QString>

namespace despachos {

class SharedImageList {
public:
    // Positions of the built-in pictures.
    enum BuiltIn {
        CompanyLogo = 1, // placeholder logo: a delivery truck
        Folder,
        FolderOpen,
        Document,
        Printer,
        Check,
        Cross,
        User,
        Key,
        Truck,
        Package,
        Calendar,
        Clock,
        Search,
        Save,
        New,
        Edit,
        Delete,
        Exit,
        Refresh,
        Favourite,
        Settings,
        Warning,
        Information,
        Chart,
        Route,
        BuiltInCount = Route
    };
    // Where the login puts the logo stored in the company row.
    static constexpr int StoredLogo = BuiltInCount + 1;

    SharedImageList();

    int count() const { return int(m_entries.size()); }
    // A null image for a position or key that holds none.
    QImage image(int position) const;
    QImage image(const QString& key) const;
    QString key(int position) const;
    // 0 when no picture has the key.
    int position(const QString& key) const;

    // Puts a picture at a position: replaces the one there, or adds it at the end when the
    // position is one past the last (positions further out are reached through empty entries).
    // The key moves to this picture if another one had it. False for a position below 1.
    bool add(int position, const QString& key, const QImage& image);

    // Back to the built-in pictures only.
    void reset();

    static constexpr int Size = 48;

private:
    struct Entry {
        QString key;
        QImage image;
        int builtIn = 0; // the built-in picture's position, drawn on first use; else `image`
    };
    QList<Entry> m_entries;
};

SharedImageList& sharedImageList();

} // namespace despachos
