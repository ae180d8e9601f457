#pragma once

// Names, style and fonts the whole program shares; set once, before any window is built.
void prepareApplication();
