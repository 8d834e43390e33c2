#pragma once
#include <string>
#include <string_view>

namespace dialset::palette_text {

// Titles and prompts exactly as the window shows them, blanks included.
constexpr std::string_view kStoreTitle = "Store in Palette  ";
constexpr std::string_view kReadTitle = "Read Palette";

constexpr std::string_view kSelectPalette = "  Select Palette  Nr .  !  ";
constexpr std::string_view kDoesNotExist = "  This Palette Number    DOESN'T  YET  EXIST  !!  ";

// A number in a message is written with one leading blank.
inline std::string Numbered(int number) {
  return " " + std::to_string(number);
}

inline std::string StoreQuestion(int number) {
  return "          STORE  in  PALETTE    Nr. " + Numbered(number) + "  ?   ";
}
inline std::string ReadQuestion(int number) {
  return "          Read  from  PALETTE    Nr. " + Numbered(number) + "  ?   ";
}
inline std::string Stored(int number) {
  return "  The Information has been STORED in  Palette Nr  " + Numbered(number);
}
inline std::string WrongFormat(int number) {
  return "  WRONG Palette FORMAT !   Try first to STORE into PALETTE  #  " + Numbered(number) +
         "  !   ";
}

// A palette file that could not be written: the former palette, if there was
// one, is left as it was.
inline std::string NotStored(int number, std::string_view fileName, std::string_view reason) {
  return "  The Information has NOT been STORED in  Palette Nr  " + Numbered(number) +
         "  !   \n  " + std::string(fileName) + " :  " + std::string(reason) + "  ";
}

// A palette file that exists but could not be opened or read.
inline std::string NotRead(int number, std::string_view fileName, std::string_view reason) {
  return "  Palette Nr  " + Numbered(number) + "  could NOT be READ  !   \n  " +
         std::string(fileName) + " :  " + std::string(reason) + "  ";
}

// A value that the palette line cannot carry; nothing is stored.
inline std::string CannotKeep(std::string_view what, std::string_view fieldName) {
  return "  A Palette cannot keep " + std::string(what) + " :   remove it from  " +
         std::string(fieldName) + "  !   Nothing has been STORED.  ";
}

}  // namespace dialset::palette_text
