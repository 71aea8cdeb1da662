/*
 * Maps single typed keys by plain code-unit arithmetic, not locale-aware case conversion, so only
 * the ASCII letters and the enye change case; the two filters report whether a key may pass.
 */
#include "core/KeyRules.h"

namespace despachos {

namespace {
constexpr char16_t SmallEnye = u'\u00F1';
constexpr char16_t CapitalEnye = u'\u00D1';
} // namespace

QChar UpperCaseKey(QChar typed) {
    const char16_t c = typed.unicode();
    if (c >= u'a' && c <= u'z')
        return QChar(char16_t(c - u'a' + u'A'));
    if (c == SmallEnye)
        return QChar(CapitalEnye);
    return typed;
}

QChar LowerCaseKey(QChar typed) {
    const char16_t c = typed.unicode();
    if (c >= u'A' && c <= u'Z')
        return QChar(char16_t(c - u'A' + u'a'));
    if (c == CapitalEnye)
        return QChar(SmallEnye);
    return typed;
}

bool DigitsKey(QChar typed) {
    const char16_t c = typed.unicode();
    return (c >= u'0' && c <= u'9') || c == u'.' || c == keys::Backspace || c == keys::Enter ||
           c == keys::Escape;
}

bool SinglePointKey(const QString& currentText, QChar typed) {
    // Only a second point is swallowed; a point typed into text without one, like any other key,
    // passes.
    return !(typed == u'.' && currentText.contains(u'.'));
}

} // namespace despachos
