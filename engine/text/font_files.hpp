#pragma once
// Where the UI's fonts are on this system. The game is drawn in DejaVu Sans
// (Latin and Cyrillic); fontconfig says where the system keeps it, or the
// closest face it has with Russian and English glyphs, and the usual Debian
// place of DejaVu is the fallback when fontconfig has no answer.
#include <filesystem>
#include <string_view>

namespace talmesa {

enum class FontWeight { regular, bold };

// The font file for `weight`: fontconfig's match for DejaVu Sans covering
// Russian, or Font::default_*_path. Asked once a weight, then remembered.
const std::filesystem::path& ui_font_file(FontWeight weight);

// fontconfig's answer alone for `pattern` (a fontconfig name such as
// "DejaVu Sans:weight=bold:lang=ru"), or "" when its best face is no file
// or does not write Russian.
std::filesystem::path fontconfig_match(std::string_view pattern);

}  // namespace talmesa
