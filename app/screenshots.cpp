// qv_screenshots <folder>: draws the program's looks to PNG files for a person
// to look at: a sample window with every kind of control, the about dialog
// and the skin dialog under each of the seven skins, the pictures at their
// sizes, and the main window when the build has it. Run offscreen; set
// QT_SCALE_FACTOR=2 for the 200 % pictures (scripts/screenshots.sh does both).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

#include "app/about_dialog.h"
#include "app/skin_dialog.h"
#include "app/window_look.h"
#include "resources/pictures.h"
#include "settings/skins.h"

#ifdef QV_HAVE_MAIN_WINDOW
#include <QTemporaryDir>

#include "app/desktop_actions.h"
#include "app/main_window.h"
#include "app/options_dialog.h"
#include "app/user_dialogs.h"
#include "queue/queue.h"
#endif

namespace {

// Builds one toolbar button: a 32×32 icon over the caption in a fixed 74×62 cell. ButtonIcon gets
// !enabled, so a disabled button is drawn with the icon variant picked for that state.
QToolButton* ToolbarButton(const QString& name, const QString& caption, pictures::Picture picture,
                           bool enabled, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setIcon(pictures::ButtonIcon(picture, !enabled));
  b->setIconSize(QSize(32, 32));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setFixedSize(74, 62);
  b->setEnabled(enabled);
  return b;
}

// Every kind of control a look has to restyle, in one window.
QMainWindow* SampleWindow() {
  auto* w = new QMainWindow;
  w->setWindowTitle(QStringLiteral("QuorvaneMP3格式转换器"));
  // The File menu built here later becomes the Add button's drop-down. Main also grabs it as the
  // popup beside the window, since it is the bar's first menu.
  QMenu* file = w->menuBar()->addMenu(QStringLiteral("文件"));
  file->addAction(QStringLiteral("添加一个文件"));
  file->addAction(QStringLiteral("添加多个文件"));
  file->addSeparator();
  file->addAction(QStringLiteral("退出"));
  w->menuBar()->addMenu(QStringLiteral("编辑"));
  w->menuBar()->addMenu(QStringLiteral("动作"));
  w->menuBar()->addMenu(QStringLiteral("功能"));
  w->menuBar()->addMenu(QStringLiteral("帮助"));

  auto* central = new QWidget;
  auto* grid = new QGridLayout(central);
  auto* toolbar = new QHBoxLayout;
  auto* add = ToolbarButton(QStringLiteral("bsSkinMenuSpeedButton1"), QStringLiteral("添加"),
                            pictures::Picture::Add, true, central);
  add->setFixedSize(86, 62);
  add->setPopupMode(QToolButton::InstantPopup);
  add->setMenu(file);
  toolbar->addWidget(add);
  toolbar->addWidget(ToolbarButton(QStringLiteral("bsSkinButton2"), QStringLiteral("开始"),
                                   pictures::Picture::Start, true, central));
  // Stop and Pause are disabled, so the shot holds enabled and disabled toolbar buttons side by
  // side.
  toolbar->addWidget(ToolbarButton(QStringLiteral("bsSkinButton9"), QStringLiteral("停止"),
                                   pictures::Picture::Stop, false, central));
  toolbar->addWidget(ToolbarButton(QStringLiteral("bsSkinButton10"), QStringLiteral("暂停"),
                                   pictures::Picture::Pause, false, central));
  toolbar->addWidget(ToolbarButton(QStringLiteral("bsSkinButton12"), QStringLiteral("选项"),
                                   pictures::Picture::Options, true, central));
  toolbar->addStretch(1);
  grid->addLayout(toolbar, 0, 0, 1, 2);

  auto* preview = new QGroupBox(QStringLiteral("视频预览"), central);
  auto* pv = new QVBoxLayout(preview);
  auto* surface = new QLabel(preview);
  surface->setFixedSize(200, 90);
  surface->setStyleSheet(QStringLiteral("background: black;"));
  pv->addWidget(surface);
  auto* slider = new QSlider(Qt::Horizontal, preview);
  slider->setValue(40);
  pv->addWidget(slider);
  auto* small = new QHBoxLayout;
  for (auto p : {pictures::Picture::PreviewPlay, pictures::Picture::PreviewPause, pictures::Picture::PreviewStop,
                 pictures::Picture::SoundOn, pictures::Picture::Snapshot, pictures::Picture::PreviewSettings}) {
    auto* b = new QToolButton(preview);
    b->setIcon(pictures::NormalIcon(p));
    b->setIconSize(QSize(16, 16));
    small->addWidget(b);
  }
  pv->addLayout(small);
  grid->addWidget(preview, 1, 0);

  auto* queue = new QFrame(central);
  queue->setFrameShape(QFrame::StyledPanel);
  auto* qv = new QVBoxLayout(queue);
  auto* tree = new QTreeView(queue);
  auto* model = new QStandardItemModel(0, 4, tree);
  model->setHorizontalHeaderLabels({QStringLiteral("视频名称"), QStringLiteral("时长"), QStringLiteral("大小"),
                                    QStringLiteral("进度")});
  // Three sample rows. The last has an empty progress cell, so finished, partial and not-started
  // rows all appear.
  const char* rows[][4] = {{"song.mp3", "00:03:12", "4.41MB", "100%"},
                           {"holiday.avi", "00:12:40", "120.50MB", "37%"},
                           {"talk.wav", "00:45:02", "455.00MB", ""}};
  for (auto& r : rows) {
    QList<QStandardItem*> items;
    for (const char* c : r) items << new QStandardItem(QString::fromUtf8(c));
    model->appendRow(items);
  }
  tree->setModel(model);
  tree->setRootIsDecorated(false);
  tree->setAlternatingRowColors(true);
  // Row 1 is made current and its whole row selected, so the look's selection colours show across
  // all four columns.
  tree->setCurrentIndex(model->index(1, 0));
  tree->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Rows | QItemSelectionModel::Select);
  // Scroll bars are forced on, since three short rows would otherwise need none and the shot would
  // show none.
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tree->header()->resizeSection(0, 160);
  qv->addWidget(tree);
  auto* buttons = new QHBoxLayout;
  // Delete, a disabled Clear with its greyed icon, and Rename as the default button give three
  // push-button states in one row.
  auto* del = new QPushButton(pictures::NormalIcon(pictures::Picture::Delete), QStringLiteral("删除"), queue);
  auto* clear = new QPushButton(pictures::GreyedIcon(pictures::Picture::Clear), QStringLiteral("清空"), queue);
  clear->setEnabled(false);
  auto* rename = new QPushButton(pictures::NormalIcon(pictures::Picture::Rename), QStringLiteral("重命名"), queue);
  rename->setDefault(true);
  buttons->addWidget(del);
  buttons->addWidget(clear);
  buttons->addWidget(rename);
  qv->addLayout(buttons);
  grid->addWidget(queue, 1, 1);

  auto* tabs = new QTabWidget(central);
  auto* general = new QWidget;
  auto* g = new QGridLayout(general);
  g->addWidget(new QLabel(QStringLiteral("输出格式：")), 0, 0);
  auto* category = new QComboBox(general);
  category->setObjectName(QStringLiteral("bsSkinOfficeComboBox2"));
  category->setIconSize(QSize(32, 32));
  category->addItem(pictures::GroupIcon(1), QStringLiteral("常用音频"));
  category->addItem(pictures::GroupIcon(0), QStringLiteral("常用视频"));
  g->addWidget(category, 0, 1);
  auto* format = new QComboBox(general);
  format->setObjectName(QStringLiteral("bsSkinOfficeComboBox1"));
  format->setIconSize(QSize(32, 32));
  format->addItem(pictures::GroupIcon(1), QStringLiteral("MP3 - MPEG Layer-3音频格式(*.mp3)"));
  g->addWidget(format, 0, 2);
  g->addWidget(new QLabel(QStringLiteral("输出文件夹：")), 1, 0);
  // A read-only line edit, a disabled combo box, checked boxes and a 62 percent progress bar fill
  // the first tab.
  auto* folder = new QLineEdit(QStringLiteral("/home/user/Quorvane视频软件/输出"), general);
  folder->setReadOnly(true);
  g->addWidget(folder, 1, 1, 1, 2);
  auto* choices = new QComboBox(general);
  choices->addItems({QStringLiteral("320x240"), QStringLiteral("640x480")});
  g->addWidget(choices, 2, 1);
  auto* off = new QComboBox(general);
  off->addItem(QStringLiteral("不可用"));
  off->setEnabled(false);
  g->addWidget(off, 2, 2);
  auto* check = new QCheckBox(QStringLiteral("转换时进行实时视频预览"), general);
  check->setChecked(true);
  g->addWidget(check, 3, 1);
  auto* radio = new QRadioButton(QStringLiteral("自动重命名输出文件"), general);
  radio->setChecked(true);
  g->addWidget(radio, 3, 2);
  auto* bar = new QProgressBar(general);
  bar->setValue(62);
  g->addWidget(bar, 4, 1, 1, 2);
  tabs->addTab(general, QStringLiteral("常规设置"));
  tabs->addTab(new QWidget, QStringLiteral("音视频高级设置"));
  grid->addWidget(tabs, 2, 0, 1, 2);

  w->setCentralWidget(central);
  skins::ApplyFixedLook(w);
  return w;
}

// Writes the pixmap in the format QPixmap picks from the path's suffix. The path goes to standard
// output on success and to standard error on failure, and a false result makes main end with
// status 1.
bool Save(const QPixmap& pixmap, const QString& path) {
  if (!pixmap.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// A widget and, to its right, a popup of it (a drop-down list or a menu).
QPixmap Beside(const QPixmap& body, const QPixmap& popup) {
  // Pixmap sizes are in device pixels, so the sheet is sized from them directly. Drawing positions
  // are logical, because the sheet carries the body's ratio. At ratio 2 with a 1440-pixel body,
  // the popup starts at logical 730, device pixel 1460, after a 20-pixel gray gap.
  const qreal dpr = body.devicePixelRatio();
  QPixmap sheet(QSize(body.width() + popup.width() + 20, qMax(body.height(), popup.height())));
  sheet.setDevicePixelRatio(dpr);
  sheet.fill(Qt::gray);
  QPainter p(&sheet);
  p.drawPixmap(QPoint(0, 0), body);
  p.drawPixmap(QPointF((body.width() + 20) / dpr, 0), popup);
  return sheet;
}

// Grabs a window and, beside it, one of its popup menus.
QPixmap WithMenu(QWidget* window, QMenu* menu) {
  // Showing the window and then running the event loop lets it lay out and paint before grab.
  window->show();
  QApplication::processEvents();
  const QPixmap body = window->grab();
  // The menu pops up 10,30 logical pixels into the window. A second event pass lets it lay out
  // before it is grabbed and hidden again.
  menu->popup(window->mapToGlobal(QPoint(10, 30)));
  QApplication::processEvents();
  const QPixmap popup = menu->grab();
  menu->hide();
  return Beside(body, popup);
}

// Draws every picture on a 760×330 logical sheet split into a light upper and a dark lower band of
// 165 each, so each picture shows on both backgrounds.
QPixmap PictureSheet(qreal dpr) {
  using pictures::Picture;
  const Picture all[] = {Picture::Add,          Picture::Start,        Picture::Stop,        Picture::Pause,
                         Picture::Resume,       Picture::Options,      Picture::Delete,      Picture::Clear,
                         Picture::MoveDown,     Picture::MoveUp,       Picture::Rename,      Picture::Browse,
                         Picture::OpenFolder,   Picture::PreviewPlay,  Picture::PreviewPause, Picture::PreviewStop,
                         Picture::SoundOn,      Picture::SoundOff,     Picture::Snapshot,    Picture::PreviewSettings,
                         Picture::Program};
  QPixmap sheet(QSize(760, 330) * dpr);
  sheet.setDevicePixelRatio(dpr);
  sheet.fill(QColor(0xf0, 0xf0, 0xf0));
  QPainter p(&sheet);
  p.fillRect(QRect(0, 165, 760, 165), QColor(0x2a, 0x2e, 0x33));
  int x = 8;
  for (Picture pic : all) {
    // The program picture is drawn at 32×32 and the others at their design size. Each gets
    // Render's false variant at y 10 and its true variant at y 50 within the band, and the next
    // picture starts 4 pixels after it.
    const QSize s = pic == Picture::Program ? QSize(32, 32) : pictures::DesignSize(pic);
    for (int band = 0; band < 2; ++band) {
      p.drawPixmap(QPoint(x, 10 + band * 165), pictures::Render(pic, s, dpr, false));
      p.drawPixmap(QPoint(x, 50 + band * 165), pictures::Render(pic, s, dpr, true));
    }
    x += s.width() + 4;
  }
  x = 8;
  // Groups go at y 90, 48 pixels and then 32 pixels, 96 apart. After five groups x is 8 + 5 × 96 =
  // 488, so the program PNG lands at 498, in the upper band only.
  for (int group : {1, 0, 10, 3, 29}) {
    for (int band = 0; band < 2; ++band) {
      p.drawPixmap(QPoint(x, 90 + band * 165), pictures::GroupPixmap(group, 48, dpr));
      p.drawPixmap(QPoint(x + 52, 98 + band * 165), pictures::GroupPixmap(group, 32, dpr));
    }
    x += 96;
  }
  p.drawPixmap(QPoint(x + 10, 90), pictures::ProgramPng(dpr));
  return sheet;
}

// Several shots side by side, wrapping after `perRow`, for one look at all.
QPixmap Tiled(const QList<QPixmap>& shots, int perRow) {
  if (shots.isEmpty()) return {};
  const qreal dpr = shots.first().devicePixelRatio();
  // Each cell is as large as the widest and the tallest shot, in device pixels, and every shot
  // sits at its cell's top left.
  int cellW = 0, cellH = 0;
  for (const QPixmap& s : shots) {
    cellW = qMax(cellW, s.width());
    cellH = qMax(cellH, s.height());
  }
  const int gap = 8;
  // Rows round up: seven shots at four per row give (7 + 3) / 4 = 2 rows, the second holding three
  // shots.
  const int rows = (shots.size() + perRow - 1) / perRow;
  QPixmap sheet(QSize(perRow * (cellW + gap), rows * (cellH + gap)));
  sheet.setDevicePixelRatio(dpr);
  sheet.fill(Qt::gray);
  QPainter p(&sheet);
  for (int i = 0; i < shots.size(); ++i)
    p.drawPixmap(QPointF((i % perRow) * (cellW + gap) / dpr, (i / perRow) * (cellH + gap) / dpr), shots[i]);
  return sheet;
}

#ifdef QV_HAVE_MAIN_WINDOW
// The real main window in the look `skin`: empty, with a queue, on its second
// tab with a format list dropped down, and the options dialog.
bool SaveMainWindowShots(const QDir& out, const QString& tag, int skin) {
  // A temporary folder holds the exe and home roots, so the window's files land there and are
  // removed with it on return.
  QTemporaryDir dir;
  const std::filesystem::path root = dir.path().toStdString();
  std::filesystem::create_directories(root / "exe");
  const settings::AppPaths paths = settings::AppPaths::Under(root / "exe", root / "home");
  app::TQtUserDialogs dialogs;
  app::TDesktopActions actions;
  // The options dialog shares the window's dialogs and ini file, has form1 as parent, and is
  // handed to the window.
  TForm1 form1(paths, dialogs, actions);
  settings::IniFile ini(paths.iniFile);
  app::TForm5 form5(ini, dialogs, [](bool) {}, &form1);
  form1.SetOptionsDialog(&form5);
  skins::ApplySkin(skin);  // the start-up read has stored and applied skin 0
  form1.show();
  QApplication::processEvents();
  bool ok = Save(form1.grab(), out.filePath(QStringLiteral("main-%1.png").arg(tag)));

  // Three entries go into the queue, each numbered by the count so far plus one (1, 2, 3), each
  // followed by StorePair on the next free pair with empty values.
  const char* names[] = {"演唱会现场.mp4", "holiday.avi", "talk.wav"};
  for (const char* name : names) {
    queue::Row r;
    r[queue::colInputFile] = std::string("/home/user/") + name;
    r[queue::colOutputFile] = std::string(name) + ".mp3";
    r[queue::colTaskNumber] = std::to_string(form1.Entries().Count() + 1);
    r[queue::colSelectionCode] = "100";
    r[queue::colChoices] = "000010000004";
    form1.Entries().Append(r);
    form1.Entries().StorePair(form1.Entries().NextFreePair(), {}, {});
  }
  // ApplyState with FileAdded brings the controls to their state after adding files, and entry 1
  // is selected before the second shot.
  form1.ApplyState(app::Operation::FileAdded);
  form1.SelectEntry(1);
  QApplication::processEvents();
  ok &= Save(form1.grab(), out.filePath(QStringLiteral("main-queue-%1.png").arg(tag)));

  // The format drop-down is grabbed through the top-level window that holds its view, then closed
  // before the tab switch.
  form1.bsSkinOfficeComboBox1->showPopup();
  QApplication::processEvents();
  const QPixmap formats = form1.bsSkinOfficeComboBox1->view()->window()->grab();
  form1.bsSkinOfficeComboBox1->hidePopup();
  // The second page (index 1) is shot with that list beside it.
  form1.bsSkinPageControl1->setCurrentIndex(1);
  QApplication::processEvents();
  ok &= Save(Beside(form1.grab(), formats), out.filePath(QStringLiteral("main-advanced-%1.png").arg(tag)));

  // The options dialog is shot last, on its own. ok stays true only if all four files were
  // written.
  form5.show();
  QApplication::processEvents();
  ok &= Save(form5.grab(), out.filePath(QStringLiteral("options-%1.png").arg(tag)));
  form5.hide();
  return ok;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // QApplication is made before the argument check because it removes its own options, such as
  // -platform, from argc and argv, leaving only the folder.
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    // Status 2 is for wrong usage, and 1 for a folder that cannot be made or any file that fails
    // to save.
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // mkpath(".") makes the folder with any missing parents and also succeeds if it exists.
  if (!out.mkpath(QStringLiteral("."))) return 1;
  const qreal dpr = app.devicePixelRatio();
  // A scale factor of 2 gives a ratio above 1, and every file name then gets @2x, so the 100 % and
  // 200 % runs can share one folder.
  const QString suffix = dpr > 1.0 ? QStringLiteral("@2x") : QString();
  bool ok = Save(PictureSheet(dpr), out.filePath(QStringLiteral("pictures%1.png").arg(suffix)));

  QList<QPixmap> abouts, choosers, placeholders, messages;
  for (int i = 0; i < skins::SkinCount(); ++i) {
    skins::ApplySkin(i);
    // The tag is the skin index, the skin file name before its first dot, and the suffix. Index 3
    // with name.ext at ratio 2 gives 3-name@2x.
    const QString tag = QStringLiteral("%1-%2%3").arg(i).arg(skins::SkinFileName(i).section('.', 0, 0), suffix);

    // The sample window is built anew after each ApplySkin and deleted after its shot, since it
    // has no parent.
    QMainWindow* sample = SampleWindow();
    sample->resize(720, 560);
    ok &= Save(WithMenu(sample, sample->menuBar()->actions().first()->menu()),
               out.filePath(QStringLiteral("sample-%1.png").arg(tag)));
    delete sample;

    TForm2 about(QStringLiteral("http://www.quorvane.com"), [](const QUrl&) {});
    about.show();
    QApplication::processEvents();
    abouts << about.grab();
    ok &= Save(abouts.last(), out.filePath(QStringLiteral("about-%1.png").arg(tag)));

    // The chooser starts on skin i, so its selected row and preview show the skin being shot.
    TbsSelectSkinDialog chooser(i);
    chooser.show();
    QApplication::processEvents();
    choosers << chooser.grab();
    ok &= Save(choosers.last(), out.filePath(QStringLiteral("skin-dialog-%1.png").arg(tag)));

    QLabel placeholder;
    placeholder.resize(pictures::kPlaceholderSize);
    look::ShowPlaceholder(&placeholder);
    placeholder.show();
    QApplication::processEvents();
    placeholders << placeholder.grab();
    ok &= Save(placeholders.last(), out.filePath(QStringLiteral("placeholder-%1.png").arg(tag)));

    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("请先添加要转换的文件！"),
                    QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    QPixmap message = box.grab();
    // A tool tip of the look, drawn under the box.
    QToolTip::showText(QPoint(0, 0), QStringLiteral("重命名"));
    QApplication::processEvents();
    // The tool tip is found among the top-level widgets by its QTipLabel class. If it is visible,
    // it is stacked 8 pixels under the message, with y divided by the ratio. Otherwise the message
    // stays alone.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->inherits("QTipLabel") && top->isVisible()) {
        const QPixmap tip = top->grab();
        QPixmap both(QSize(qMax(message.width(), tip.width()), message.height() + tip.height() + 8));
        both.setDevicePixelRatio(message.devicePixelRatio());
        both.fill(Qt::gray);
        QPainter p(&both);
        p.drawPixmap(QPoint(0, 0), message);
        p.drawPixmap(QPointF(0, (message.height() + 8) / message.devicePixelRatio()), tip);
        message = both;
      }
    }
    QToolTip::hideText();
    messages << message;

#ifdef QV_HAVE_MAIN_WINDOW
    ok &= SaveMainWindowShots(out, tag, i);
#endif
  }
  // Each sheet tiles the per-skin shots: four per row means two rows for five to eight shots, and
  // the placeholders go two per row.
  ok &= Save(Tiled(abouts, 4), out.filePath(QStringLiteral("all-about%1.png").arg(suffix)));
  ok &= Save(Tiled(choosers, 4), out.filePath(QStringLiteral("all-skin-dialog%1.png").arg(suffix)));
  ok &= Save(Tiled(messages, 4), out.filePath(QStringLiteral("all-message%1.png").arg(suffix)));
  ok &= Save(Tiled(placeholders, 2), out.filePath(QStringLiteral("all-placeholder%1.png").arg(suffix)));
  return ok ? 0 : 1;
}
