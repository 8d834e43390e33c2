#include "palette_commands.h"

#include <cstdio>

#include "model/field_table.h"
#include "model/value_gate.h"
#include "palette_file.h"
#include "palette_messages.h"
#include "palette_record.h"

namespace dialset {

namespace {

// The palette number chosen in a list, or nothing (after telling the user)
// when the list shows its title or no entry.
std::optional<int> ChosenPalette(Screen& screen, PaletteList list, std::string_view title) {
  const int index = screen.PaletteListIndex(list);
  if (index <= 0) {
    screen.ShowMessage(palette_text::kSelectPalette, title);
    return std::nullopt;
  }
  return index;
}

// What a refused value holds, as the palette's message says it.
std::string WhatIsRefused(const ValueRefusal& refusal) {
  switch (refusal.kind) {
    case RefusalKind::Character: {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", refusal.character);
      return std::string("the character ") + code;
    }
    case RefusalKind::Length:
      return "a text of " + std::to_string(refusal.length) + " characters";
    case RefusalKind::EndMarker:
      return "24 dashes";
    case RefusalKind::DateIndex:
      break;
  }
  return "this value";
}

bool RefusedAsUnstorable(Screen& screen, const UnitConfiguration& green) {
  if (const auto unstorable = FirstUnstorableText(green)) {
    const char* what = unstorable->character == '"' ? "a double quote ( \" )" : "a line break";
    screen.ShowMessage(palette_text::CannotKeep(what, FieldNameInMessages(unstorable->field)),
                       palette_text::kStoreTitle);
    return true;
  }
  // Typed values always pass; a value copied from a unit that holds what
  // typing could not give (Copy & Paste) would make a palette that READ
  // from Palette refuses. A palette carries no date.
  if (const auto refusal = FirstRefusedValue(green, false)) {
    screen.ShowMessage(
        palette_text::CannotKeep(WhatIsRefused(*refusal), FieldNameInMessages(refusal->field)),
        palette_text::kStoreTitle, RefusalText(*refusal, FieldNameInMessages(refusal->field)));
    return true;
  }
  return false;
}

}  // namespace

bool StoreInPalette(Screen& screen, const std::filesystem::path& folder) {
  const auto number = ChosenPalette(screen, PaletteList::Store, palette_text::kStoreTitle);
  if (!number) return false;
  // A value that the file could not carry is refused before the question
  // rather than after a confirmation.
  if (RefusedAsUnstorable(screen, screen.ReadArea(Area::Green))) return false;
  if (!screen.AskYesNo(palette_text::StoreQuestion(*number), palette_text::kStoreTitle))
    return false;

  // Taken again now: a blinking Code Blue light is stored with the colour it
  // shows at this moment.
  const UnitConfiguration green = screen.ReadArea(Area::Green);
  if (RefusedAsUnstorable(screen, green)) return false;
  if (const auto failure = WritePaletteFile(folder, *number, FormatPaletteRecord(green))) {
    screen.ShowMessage(palette_text::NotStored(*number, PaletteFileName(*number), *failure),
                       palette_text::kStoreTitle);
    return false;
  }
  screen.ShowMessage(palette_text::Stored(*number), palette_text::kStoreTitle);
  return true;
}

void ReadFromPalette(Screen& screen, const std::filesystem::path& folder) {
  const auto number = ChosenPalette(screen, PaletteList::Read, palette_text::kReadTitle);
  if (!number) return;
  if (!screen.AskYesNo(palette_text::ReadQuestion(*number), palette_text::kReadTitle)) return;

  const PaletteFileContent file = ReadPaletteFile(folder, *number);
  switch (file.state) {
    case PaletteFileState::Missing:
      screen.ShowMessage(palette_text::kDoesNotExist, palette_text::kReadTitle);
      return;
    case PaletteFileState::Unreadable:
      screen.ShowMessage(palette_text::NotRead(*number, PaletteFileName(*number), file.reason),
                         palette_text::kReadTitle);
      return;
    case PaletteFileState::TooLarge:
      screen.ShowMessage(palette_text::WrongFormat(*number), palette_text::kReadTitle);
      return;
    case PaletteFileState::Read:
      break;
  }

  const ParsedPalette parsed = ParsePaletteRecord(file.bytes);
  if (!parsed.values) {
    screen.ShowMessage(palette_text::WrongFormat(*number), palette_text::kReadTitle);
    return;
  }
  // A value that typing could not have given its field is the file's fault
  // as much as a missing field: the same message, the field in its details.
  if (const auto refusal = FirstRefusedValue(*parsed.values, false)) {
    screen.ShowMessage(palette_text::WrongFormat(*number), palette_text::kReadTitle,
                       RefusalText(*refusal, FieldNameInMessages(refusal->field)));
    return;
  }

  // Only now does the window change, all at once.
  screen.WriteArea(Area::Green, GreenAreaWithPalette(screen.ReadArea(Area::Green), *parsed.values));
}

UnitConfiguration GreenAreaWithPalette(const UnitConfiguration& before,
                                       const UnitConfiguration& palette) {
  UnitConfiguration next = palette;
  next.YearIndex = before.YearIndex;
  next.MonthIndex = before.MonthIndex;
  next.DateIndex = before.DateIndex;
  CutToWidths(next, Area::Green);
  return next;
}

}  // namespace dialset
