#pragma once

// The windows of the main menu's options: every option whose window exists in this program gets
// its window here. The program does it at start-up; the tests that go through every window of the
// menu do the same.

namespace despachos {

void RegisterMenuWindows();

} // namespace despachos
