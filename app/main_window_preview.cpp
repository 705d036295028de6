// The main window: the preview pane and its snapshots.
#include <QActionGroup>
#include <QProxyStyle>

#include "app/main_window.h"
#include "engine/probe.h"
#include "preview/slider.h"
#include "preview/snapshot.h"
#include "settings/snapshot_setting.h"

namespace {

// A click on the slider's groove puts the handle there, as media players do.
class JumpSliderStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  // Makes a left click on the groove jump straight to the clicked value. Every other hint falls
  // through to the wrapped style.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Gives the log text for each play state. A value outside the six listed states logs an empty
// line.
const char* StateName(TPlayState s) {
  switch (s) {
    case TPlayState::psPlay: return "Play";
    case TPlayState::psPause: return "Pause";
    case TPlayState::psResume: return "Resume";
    case TPlayState::psStep: return "Step";
    case TPlayState::psStop: return "Stop";
    case TPlayState::psEnd: return "End";
  }
  return "";
}

}  // namespace

void TForm1::BuildSnapshotMenu() {
  // setStyle does not take ownership, so the style is parented to the slider and is destroyed with
  // it.
  auto* style = new JumpSliderStyle;
  style->setParent(bsSkinSlider1);
  bsSkinSlider1->setStyle(style);

  // Creates every action that ConnectPreview connects. This must therefore run before
  // ConnectPreview, or those connections would be made on null pointers.
  bsSkinPopupMenu2 = new QMenu(this);
  bsSkinPopupMenu2->setObjectName("bsSkinPopupMenu2");
  MenuItem1 = bsSkinPopupMenu2->addAction("打开快照目录");
  MenuItem1->setObjectName("MenuItem1");
  MenuItem2 = bsSkinPopupMenu2->addAction("设置快照目录");
  MenuItem2->setObjectName("MenuItem2");
  MenuItem3 = bsSkinPopupMenu2->addSeparator();
  MenuItem3->setObjectName("MenuItem3");
  QMenu* types = bsSkinPopupMenu2->addMenu("快照保存类型");
  N27 = types->menuAction();
  N27->setObjectName("N27");
  // The exclusive group means that checking one picture type unchecks the others.
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  // The three arrays are parallel, and their BMP, JPG, GIF, PNG order is also the index order that
  // ShowPictureType uses.
  QAction** items[] = {&BMP1, &JPG1, &GIF1, &PNG1};
  const char* names[] = {"BMP1", "JPG1", "GIF1", "PNG1"};
  const char* captions[] = {"BMP文件", "JPG文件", "GIF文件", "PNG文件"};
  for (int i = 0; i < 4; ++i) {
    *items[i] = types->addAction(captions[i]);
    (*items[i])->setObjectName(names[i]);
    (*items[i])->setCheckable(true);
    group->addAction(*items[i]);
  }
  // BMP is checked until a stored type is shown through ShowPictureType.
  BMP1->setChecked(true);
}

void TForm1::ConnectPreview() {
  // The player's callbacks are forwarded to member handlers. Decoded frames go straight to Panel6
  // without passing through a handler.
  FFPlayer->OnFileOpen = [this](int64_t d, int w, int h, int& sw, int& sh) {
    FFPlayerFileOpen(d, w, h, sw, sh);
  };
  FFPlayer->OnPosition = [this](int64_t pts) { FFPlayerPosition(pts); };
  FFPlayer->OnState = [this](TPlayState s) { FFPlayerState(s); };
  FFPlayer->OnVideoFrame = [this](TScreenHandle, const TVideoFrame& f) { Panel6->ShowFrame(f); };
  connect(bsSkinButton13, &QToolButton::clicked, this, &TForm1::bsSkinButton13Click);
  connect(bsSkinButton14, &QToolButton::clicked, this, &TForm1::bsSkinButton14Click);
  connect(bsSkinButton15, &QToolButton::clicked, this, &TForm1::bsSkinButton15Click);
  connect(bsSkinButton16, &QToolButton::clicked, this, &TForm1::bsSkinButton16Click);
  connect(bsSkinButton20, &QToolButton::clicked, this, &TForm1::bsSkinButton20Click);
  connect(bsSkinButton22, &QToolButton::clicked, this, &TForm1::bsSkinButton22Click);
  connect(MenuItem1, &QAction::triggered, this, &TForm1::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &TForm1::MenuItem2Click);
  connect(BMP1, &QAction::triggered, this, &TForm1::BMP1Click);
  connect(JPG1, &QAction::triggered, this, &TForm1::JPG1Click);
  connect(GIF1, &QAction::triggered, this, &TForm1::GIF1Click);
  connect(PNG1, &QAction::triggered, this, &TForm1::PNG1Click);
}

void TForm1::Button31Click() {
  // The media libraries are loaded once, from the LibAV folder beside the executable. If loading
  // fails, the player's error is logged and nothing opens.
  if (!FFPlayer->AVLibLoaded() && !FFPlayer->LoadAVLib(ExecutableLibFolder())) {
    AddLog(QString::fromStdString(FFPlayer->LastErrMsg()));
    return;
  }
  // The render control is the one the render-target list names first.
  auto* target = findChild<app::TVideoSurface*>(RenderTargets.value(0));
  // If no child widget has the first render-target name, the preview is silently not opened.
  if (!target) return;
  FFPlayer->VideoDriver = TVideoDriver::vdDefault;
  FFPlayer->AudioDriver = TAudioDriver::adDefault;
  if (!FFPlayer->Open(T_Movie_PLayer_FileName, target, true))
    AddLog(QString::fromStdString(FFPlayer->LastErrMsg()));
}

void TForm1::StopPreview() {
  FFPlayer->Stop(true);
  // Panel6 is cleared at once, not only when the stop's event arrives.
  Panel6->Clear();  // at once, not only when the stop's event arrives
}

void TForm1::FFPlayerFileOpen(int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                              int& screenHeight) {
  AddLog(QString::fromStdString(FFPlayer->AVProbe().FileInfoText()));
  // The duration is printed divided by 1,000,000, so 90,500,000 shows as 90.50.
  AddLog(QString::asprintf("duration: %.2f, frame size: %dx%d", duration / 1000000.0, frameWidth,
                           frameHeight));
  // The player is told to render at the panel's current size.
  screenWidth = Panel6->width();
  screenHeight = Panel6->height();
  FDuration = duration;
  bsSkinSlider1->setSingleStep(5);
  bsSkinSlider1->setPageStep(5);
  // The slider's range equals its pixel width, one step per pixel. A 400-pixel slider spans 0 to
  // 400, and FDuration is kept for mapping between the two.
  bsSkinSlider1->setRange(0, bsSkinSlider1->width());
  bsSkinSlider1->setValue(0);
}

void TForm1::FFPlayerPosition(int64_t pts) {
  // While the handle is held ("Down"), playback positions are ignored, so they do not fight the
  // drag. A negative mapped value also leaves the handle where it is.
  if (bsSkinSlider1_down_UP != "UP") return;
  const int value = preview::SliderValueAt(pts, FDuration, bsSkinSlider1->maximum());
  if (value >= 0) bsSkinSlider1->setValue(value);
}

void TForm1::FFPlayerState(TPlayState state) {
  AddLog(StateName(state));
  if (state == TPlayState::psStop) {
    Panel6->Clear();
  } else if (state == TPlayState::psEnd) {
    // At the end of a file the player is rewound to 0 and paused rather than stopped, so the file
    // stays open for replay.
    FFPlayer->Seek(0, sfAny, false);
    FFPlayer->Pause();
  }
}

void TForm1::bsSkinSlider1MouseDown() {
  bsSkinSlider1_down_UP = "Down";
  // Playback is paused while the user drags the handle.
  FFPlayer->Pause();
}

// The release pauses, seeks to the time that matches the handle, and resumes. Only then is the
// state set back to "UP", so position updates start again after the seek is issued.
void TForm1::bsSkinSlider1MouseUp() {
  FFPlayer->Pause();
  FFPlayer->Seek(preview::SeekTargetFor(bsSkinSlider1->value(), bsSkinSlider1->maximum(), FDuration),
                 sfNone, false);
  FFPlayer->Resume();
  bsSkinSlider1_down_UP = "UP";
}

void TForm1::bsSkinButton13Click() {
  FFPlayer->Resume();
  lvFiles->setFocus();
}

void TForm1::bsSkinButton14Click() {
  FFPlayer->Pause();
  lvFiles->setFocus();
}

void TForm1::bsSkinButton15Click() {
  if (SelectedEntry() < 0) return;
  FFPlayer->Stop(true);
  // Reopens the current file on Panel6. If opening fails, the error is logged and the player is
  // stopped again, leaving no half-open file.
  if (!FFPlayer->Open(T_Movie_PLayer_FileName, Panel6, true)) {
    AddLog(QString::fromStdString(FFPlayer->LastErrMsg()));
    FFPlayer->Stop(true);
  }
  lvFiles->setFocus();
}

void TForm1::bsSkinButton16Click() {
  FFPlayer->SetMute(true);
  bsSkinButton20->show();
  // Only one of the two mute buttons is shown at a time, and it shows the action a click would
  // take.
  bsSkinButton16->hide();
}

void TForm1::bsSkinButton20Click() {
  FFPlayer->SetMute(false);
  bsSkinButton20->hide();
  bsSkinButton16->show();
}

// Remembers the shown type and checks its action. The type must be in the range 0 to 3, because it
// indexes a four-element array without a check.
void TForm1::ShowPictureType(int type) {
  shownPictureType_ = type;
  (std::array{BMP1, JPG1, GIF1, PNG1})[type]->setChecked(true);
}

void TForm1::bsSkinButton22Click() {
  const TVideoFrame frame = FFPlayer->CurrentFrame();
  try {
    // TakeSnapshot reports the picture type it used through the callback, so the menu follows it.
    // An error text comes back in the result and is shown as a warning.
    const preview::SnapshotResult r = preview::TakeSnapshot(
        ini_, paths_.defaultSnapshotFolder, frame, T_Movie_PLayer_FileName,
        [this](settings::PictureType t) { ShowPictureType(static_cast<int>(t)); });
    if (!r.error.isEmpty()) dialogs_.Warning(this, kAppTitle, r.error);
  } catch (const settings::IniWriteError& e) {
    ShowWriteError(e);
  }
}

// A press on the button opens the snapshot menu at the pointer.
void TForm1::bsSkinButton23MouseDown(QPoint globalPos) { bsSkinPopupMenu2->popup(globalPos); }

// Shows the stored picture type, as resolved from the ini, in the menu.
void TForm1::bsSkinButton23Click() {
  try {
    ShowPictureType(static_cast<int>(settings::ResolvePictureType(ini_)));
  } catch (const settings::IniWriteError& e) {
    ShowWriteError(e);
  }
}

void TForm1::MenuItem1Click() {
  try {
    const settings::SnapshotFolder f =
        settings::ResolveSnapshotFolder(ini_, paths_.defaultSnapshotFolder);
    OpenFolderAsked(QString::fromStdString(f.folder));
  } catch (const settings::IniWriteError& e) {
    ShowWriteError(e);
  }
}

void TForm1::MenuItem2Click() {
  const QString folder = ChooseOutputFolder();
  try {
    // A cancelled folder dialog returns an empty name, and the stored folder is kept.
    if (!folder.isEmpty()) settings::WriteSnapshotFolder(ini_, folder.toStdString());
  } catch (const settings::IniWriteError& e) {
    ShowWriteError(e);
  }
}

// The type is written first. If the write fails, the check is moved back to the type shown before,
// because the exclusive group has already moved it on click.
void TForm1::ChoosePictureType(int type) {
  try {
    settings::WritePictureType(ini_, static_cast<settings::PictureType>(type));
  } catch (const settings::IniWriteError& e) {
    ShowWriteError(e);
    ShowPictureType(shownPictureType_);  // the click checked it already
    return;
  }
  ShowPictureType(type);
}

void TForm1::BMP1Click() { ChoosePictureType(static_cast<int>(settings::PictureType::BMP)); }
void TForm1::JPG1Click() { ChoosePictureType(static_cast<int>(settings::PictureType::JPG)); }
void TForm1::GIF1Click() { ChoosePictureType(static_cast<int>(settings::PictureType::GIF)); }
void TForm1::PNG1Click() { ChoosePictureType(static_cast<int>(settings::PictureType::PNG)); }
