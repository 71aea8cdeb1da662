#pragma once

// Shows the wait cursor over the whole program for as long as it lives:
//     BusyCursor busy;
//     ... long work ...

namespace despachos {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_shown;
};

} // namespace despachos
