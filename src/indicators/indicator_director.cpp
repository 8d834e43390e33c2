/*
 * Turns the steps and progress phases of a device command into changes on the indicator surface.
 * Steps show and hide elements, restart the dots and lower flags; progress phases only raise
 * flags. The director keeps no state besides its reference to the surface, so what is seen follows
 * from the order in which the events arrive.
 */
#include "indicators/indicator_director.h"

#include <variant>

namespace dialset {

namespace {

// Where a read leaves the yellow hand: one step right of its home.
constexpr int kEndedYellowHandLeft = kYellowHandHome + kHandStep;

}  // namespace

// An event that is neither a step nor a progress is passed over.
void IndicatorDirector::OnCommandEvent(const CommandEvent& event) {
  if (const auto* step = std::get_if<command_event::Step>(&event)) {
    OnStep(step->step);
  } else if (const auto* progress = std::get_if<command_event::Progress>(&event)) {
    OnProgress(progress->phase);
  }
}

void IndicatorDirector::OnStep(ExchangeStep step) {
  IndicatorFlags& flags = surface_.Flags();
  switch (step) {
    case ExchangeStep::Connecting:
      // Clears what an earlier command may have left raised, so the yellow hand stays still until
      // AwaitingUnit raises UploadBusy.
      LowerUpload();
      ShowSide(true);
      flags.ReadDotIndex = 0;
      break;
    case ExchangeStep::AwaitingUnit:
      flags.UploadBusy = true;  // the yellow hand swings
      break;
    case ExchangeStep::StoreVersionRead:
      // Both pairs of flags go down before the sides change, so the green side appears at rest;
      // DownloadWaiting and DownloadRequested set it moving later.
      LowerUpload();
      LowerDownload();
      ShowSide(false);
      break;
    case ExchangeStep::AskingToStore:
      flags.StoreDotIndex = 0;
      break;
    case ExchangeStep::DownloadRefused:
    case ExchangeStep::DownloadEnded:
    case ExchangeStep::PortRefused:
      // Visibility stays as it is after these three steps: bringing the yellow side back is left
      // to StoreEnded.
      LowerDownload();
      break;
    case ExchangeStep::DownloadLost:
      // The green dots may go on until the store has ended.
      flags.DownloadBusy = false;
      break;
    case ExchangeStep::VersionNotRead:
      LowerUpload();
      ShowAll();
      break;
    case ExchangeStep::StoreEnded:
      // Every element shown and every flag lowered: the next tick puts both
      // hands home.
      ShowAll();
      LowerUpload();
      LowerDownload();
      break;
    case ExchangeStep::ReadEnded:
      LowerUpload();
      ShowAll();
      // Only the upload flags were lowered here, and the hand is placed after that, so a raised
      // UploadBusy no longer asks for it to swing.
      surface_.PlaceYellowHand(kEndedYellowHandLeft);
      break;
  }
}

void IndicatorDirector::OnProgress(ProgressPhase phase) {
  IndicatorFlags& flags = surface_.Flags();
  switch (phase) {
    // Asking for the version runs the same yellow dots as a whole upload. The flag stays up until
    // a step calls LowerUpload(), for instance StoreVersionRead or ReadEnded.
    case ProgressPhase::VersionRequested:
    case ProgressPhase::UploadRequested:
      flags.UploadStreaming = true;  // the yellow dots run
      break;
    case ProgressPhase::DownloadWaiting:
      flags.DownloadBusy = true;  // the green hand swings
      break;
    case ProgressPhase::DownloadRequested:
      flags.DownloadStreaming = true;  // the green dots run
      break;
    // Single records change nothing, as the flags raised earlier keep the animation going. They
    // are listed without a default, so a compiler that checks enum switches can point out a phase
    // added later.
    case ProgressPhase::VersionRecordReceived:
    case ProgressPhase::VersionReceived:
    case ProgressPhase::RecordReceived:
    case ProgressPhase::RecordSending:
      break;
  }
}

void IndicatorDirector::LowerUpload() {
  IndicatorFlags& flags = surface_.Flags();
  flags.UploadBusy = false;
  flags.UploadStreaming = false;
}

void IndicatorDirector::LowerDownload() {
  IndicatorFlags& flags = surface_.Flags();
  flags.DownloadBusy = false;
  flags.DownloadStreaming = false;
}

// Touches visibility only; a caller that wants the animation to stop must lower the flags as well.
void IndicatorDirector::ShowAll() {
  for (auto e :
       {IndicatorElement::YellowHand, IndicatorElement::YellowShape, IndicatorElement::GreenHand,
        IndicatorElement::GreenShape, IndicatorElement::ReadDots, IndicatorElement::StoreDots})
    surface_.ShowElement(e, true);
}

void IndicatorDirector::ShowSide(bool yellow) {
  // Hidden first, then shown, as the two sides always changed places.
  if (yellow) {
    surface_.ShowElement(IndicatorElement::StoreDots, false);
    surface_.ShowElement(IndicatorElement::GreenHand, false);
    surface_.ShowElement(IndicatorElement::GreenShape, false);
    surface_.ShowElement(IndicatorElement::YellowHand, true);
    surface_.ShowElement(IndicatorElement::YellowShape, true);
  } else {
    surface_.ShowElement(IndicatorElement::YellowHand, false);
    surface_.ShowElement(IndicatorElement::YellowShape, false);
    surface_.ShowElement(IndicatorElement::ReadDots, false);
    surface_.ShowElement(IndicatorElement::GreenHand, true);
    surface_.ShowElement(IndicatorElement::GreenShape, true);
    surface_.ShowElement(IndicatorElement::StoreDots, true);
  }
}

}  // namespace dialset
