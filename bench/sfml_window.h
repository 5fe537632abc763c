// What the SFML programs share: SFML 2.5 does not name the process that owns its window in
// _NET_WM_PID, as other toolkits do and as the benchmark finds a program's window.
#pragma once

#include <SFML/Window/WindowHandle.hpp>

namespace bench {

// Names this process as the owner of `window`.
void namePid(sf::WindowHandle window);

} // namespace bench
