#pragma once

// How a screen reader sees a TabStrip: a tab list whose children are its tabs, each with its
// caption, its selected state and a press action.
namespace TabStripAccessibility {

// Makes Qt's accessibility ask for the strip's own interface; once is enough, more is harmless.
void install();

} // namespace TabStripAccessibility
