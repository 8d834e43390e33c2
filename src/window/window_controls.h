#pragma once
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <array>

#include "model/field_table.h"
#include "seams/screen.h"
#include "window/caption_button.h"
#include "window/field_edit.h"
#include "window/indicator_tick.h"
#include "window/pictures.h"

namespace dialset {

// Every control of the window, created on the work area at its designed place,
// each with its objectName. The field controls of both areas are made from the
// field table: a typed field of the Green Area is a FieldEdit, a choice a
// CaptionButton, a date a list; in the Yellow Area every text is a disabled
// box and every choice a button without an action.
struct WindowControls {
  std::array<QWidget*, kFieldCount> green{};
  std::array<QWidget*, kFieldCount> yellow{};

  CaptionButton* storeIntoDevice = nullptr;    // CmdStoreNextValues
  CaptionButton* readFromDevice = nullptr;     // CmdReadDevice
  CaptionButton* verify = nullptr;             // CmdVerify
  CaptionButton* cancelYellow = nullptr;       // CommClearYellowArea
  CaptionButton* cancelGreen = nullptr;        // Com_Cancel
  CaptionButton* exit = nullptr;               // CmdExit
  CaptionButton* copyYellowToGreen = nullptr;  // CmdSendYellow2Green
  CaptionButton* storeInPalette = nullptr;     // CommStorePalette
  CaptionButton* readFromPalette = nullptr;    // CmdReadPalette
  QComboBox* storePaletteList = nullptr;       // ComboStorePalette
  QComboBox* readPaletteList = nullptr;        // ComboReadPalette
  // Opens the history of every unit; not one of the command buttons.
  CaptionButton* history = nullptr;  // CmdHistory
  // Opens the ward plan's panel; not one of the command buttons.
  CaptionButton* plan = nullptr;  // CmdPlan

  QComboBox* portList = nullptr;            // ComboCOMPORT
  QLabel* status = nullptr;                 // LabelStatus
  QLabel* differences = nullptr;            // LabelDifferences
  QLineEdit* deviceSoftVersion = nullptr;   // TxtDeviceSoftVersion
  QPlainTextEdit* pcSoftVersion = nullptr;  // TxtPCSoftVersion

  HandPicture* yellowHand = nullptr;            // ImgYellowHand
  HandPicture* greenHand = nullptr;             // ImgGreenHand
  QWidget* yellowShape = nullptr;               // ShapeYellow
  QWidget* greenShape = nullptr;                // ShapeGreen
  std::array<QWidget*, kDotCount> readDots{};   // PictureReadDevice 0..7
  std::array<QWidget*, kDotCount> storeDots{};  // PictureStoreInDevice 0..7

  // The eight buttons that SetCommandsEnabled switches together.
  std::array<CaptionButton*, 8> Commands() const {
    return {readFromDevice, storeIntoDevice, verify,       readFromPalette,
            storeInPalette, cancelGreen,     cancelYellow, copyYellowToGreen};
  }
};

// The work area's size in twips.
constexpr int kWorkAreaWidth = 15840;
constexpr int kWorkAreaHeight = 12360;

WindowControls BuildControls(QWidget& area);

}  // namespace dialset
