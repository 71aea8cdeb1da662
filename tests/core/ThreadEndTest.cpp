// A thread that ends destroys its thread-locals while their storage still holds them: with
// mingw's thread-locals (Windows) the storage used to be freed first, the destructors ran on
// freed memory, and a fault there left the program unable to end. Qt's own thread-locals (a
// regular expression's stack) and the program's (FormatDates) live on threads that end: the
// database's thread and the commands' watches.

#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Whether the last Witness destroyed found its bytes as they were written.
bool g_foundWhole = false;

struct Witness {
    char bytes[64];
    Witness() { std::memset(bytes, 'x', sizeof bytes); }
    ~Witness() {
        g_foundWhole = true;
        for (const char c : bytes)
            g_foundWhole = g_foundWhole && c == 'x';
    }
    Witness(const Witness&) = delete;
    Witness& operator=(const Witness&) = delete;
};

thread_local Witness t_witness;

} // namespace

TEST(ThreadEndTest, AThreadThatEndsDestroysItsThreadLocalsWhole) {
    g_foundWhole = false;
    std::thread([] { t_witness.bytes[0] = 'x'; }).join();
    EXPECT_TRUE(g_foundWhole);
}
