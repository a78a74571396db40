// The fonts that ship with the library (font_catalog.h), made available to
// GDI: the DejaVu files beside the library's own module are added for this
// process only (AddFontResourceExW with FR_PRIVATE), so GDI measures and
// draws the same glyphs as the font service reads from the same files
// (font_service.h), on a machine with no DejaVu installed.
// Windows build only.
#pragma once

#include <string>

namespace kavrelin::render {

// The folder the fonts ship in: that of the module this code is linked into
// (Kavrelin.dll, or a program that links the library in), with a trailing
// backslash; empty when it cannot be found.
std::wstring ShippedFontFolder();

// Loads the shipped fonts once, on the first call: the metrics and the GDI
// renderer call it before their first font, never while the library loads.
// Returns the number of font files added by the first call (later calls
// return the same); 0 when none was found, which the diagnostic log notes.
int EnsureShippedFonts();

}  // namespace kavrelin::render
