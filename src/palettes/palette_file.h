#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dialset {

// The twelve palettes are the files "palette_1" to "palette_12" of the
// working folder.
constexpr int kPaletteCount = 12;
std::string PaletteFileName(int number);

// Writes the palette into a fresh file beside it that is renamed over the old
// one only once it is complete, so a failed write leaves the old palette as
// it was. A link or anything else but a plain file at the palette's name is
// refused, never written through. Returns why the write failed, or nothing
// on success.
std::optional<std::string> WritePaletteFile(const std::filesystem::path& folder, int number,
                                            std::string_view content);

// A palette is a few kilobytes at most; anything far larger is no palette
// and is not read whole.
constexpr long long kLargestPaletteFile = 1 << 20;

enum class PaletteFileState { Read, Missing, TooLarge, Unreadable };

struct PaletteFileContent {
  PaletteFileState state = PaletteFileState::Unreadable;
  std::string bytes;   // the whole file when it was read
  std::string reason;  // why it could not be read
};

// The longest file a palette can be: its 88 fields at the widest field's
// width, quoted, with their commas and the CR LF.
std::size_t LongestPaletteFile();

// Reads the whole file in one piece and closes it again: a regular file only
// (a link or a FIFO is neither followed nor opened, and is Unreadable with a
// reason), and no longer than LongestPaletteFile (else TooLarge).
PaletteFileContent ReadPaletteFile(const std::filesystem::path& folder, int number);

}  // namespace dialset
