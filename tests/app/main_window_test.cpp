/*
 * Checks the main window as it starts, with no queue entries. It covers the title and fixed size,
 * the menus and their enabled state, and the queue list's columns. It also covers the lists for a
 * first start and the settings file written then. Further tests cover output-folder browsing, a
 * settings file that cannot be written, in-place renaming, help and web pages, file-dialog
 * patterns, and the picture-type menu. Outside effects go through the fixture's dialogs and
 * actions recorders, and the tests read them back.
 */
#include <QHeaderView>
#include <QMenu>

#include "tests/app/window_fixture.h"

namespace {

// "caption" or "caption (off)" per item, "-" for a separator.
QStringList Describe(const QMenu* menu) {
  QStringList items;
  for (const QAction* a : menu->actions())
    items << (a->isSeparator() ? "-" : a->text() + (a->isEnabled() ? "" : " (off)"));
  return items;
}

}  // namespace

TEST_F(WindowTest, StartsWithTheDesignedFrameMenusAndAnEmptyQueue) {
  EXPECT_EQ(form1->windowTitle(), "QuorvaneMP3格式转换器");
  EXPECT_EQ(form1->size(), QSize(839, 527));
  // Equal minimum and maximum sizes keep the window from being resized.
  EXPECT_EQ(form1->minimumSize(), form1->maximumSize());

  QStringList menus;
  for (const QAction* a : form1->MainMenu1->actions()) menus << a->text();
  // The captions with their mnemonics (Alt+F opens "文件").
  EXPECT_EQ(menus, QStringList({"文件(&F)", "编辑(&E)", "动作(&A)", "功能(&T)", "帮助(&H)"}));
  // Returns the submenu of the i-th top-level menu action.
  const auto menu = [&](int i) { return form1->MainMenu1->actions()[i]->menu(); };
  EXPECT_EQ(Describe(menu(0)), QStringList({"添加一个文件", "添加多个文件", "添加整个目录", "-", "退出"}));
  // Delete, clear and rename start disabled, while move up, move down and apply-to-all stay
  // enabled.
  EXPECT_EQ(Describe(menu(1)), QStringList({"上移文件", "下移文件", "-", "删除选择 (off)",
                                            "清空文件 (off)", "-", "重新命名 (off)", "-", "应用到全部"}));
  EXPECT_EQ(Describe(menu(2)),
            QStringList({"开始转换 (off)", "停止转换 (off)", "-", "暂停转换 (off)", "继续继续 (off)"}));
  EXPECT_EQ(Describe(menu(3)), QStringList({"转换设置", "软件皮肤"}));
  EXPECT_EQ(Describe(menu(4)), QStringList({"帮助系统", "-", "官方网站", "关于软件"}));
  // N15 is the help item, reached with F1.
  EXPECT_EQ(form1->N15->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(Describe(form1->bsSkinPopupMenu1),
            QStringList({"添加一个文件", "添加多个文件", "添加整个目录"}));

  EXPECT_TRUE(form1->bsSkinPanel5->isVisibleTo(form1.get()));
  EXPECT_EQ(form1->bsSkinPanel5->geometry(), QRect(274, 105, 552, 238));
  EXPECT_EQ(form1->bsSkinPageControl1->tabText(0), "常规设置");
  EXPECT_EQ(form1->bsSkinPageControl1->tabText(1), "音视频高级设置");
  EXPECT_EQ(form1->bsSkinPageControl1->currentIndex(), 0);
  // The slider state string reads "UP" while the mouse is not holding it.
  EXPECT_EQ(form1->bsSkinSlider1_down_UP, "UP");
  // Panel6 must be the first render target.
  ASSERT_FALSE(form1->RenderTargets.isEmpty());
  EXPECT_EQ(form1->RenderTargets.first(), "Panel6");
  EXPECT_TRUE(form1->RenderTargets.contains("bsSkinPanel4"));
}

TEST_F(WindowTest, TheQueueListHasSevenVisibleColumnsAndTwentyHiddenOnes) {
  QHeaderView* h = form1->lvFiles->header();
  // The count is asserted first, because the loop reads exactly 27 sections.
  ASSERT_EQ(form1->lvFiles->model()->columnCount(), 27);
  QStringList visible;
  int hidden = 0;
  for (int c = 0; c < 27; ++c) {
    if (h->isSectionHidden(c)) {
      ++hidden;
      // Hidden columns also have zero width.
      EXPECT_EQ(h->sectionSize(c), 0);
    } else {
      visible << form1->lvFiles->model()->headerData(c, Qt::Horizontal).toString();
    }
  }
  EXPECT_EQ(hidden, 20);
  EXPECT_EQ(visible, QStringList({"输入文件", "视频时间", "文件大小", "输出文件", "转换进度",
                                  "当前时间", "转换大小"}));
  EXPECT_EQ(form1->lvFiles->selectionMode(), QAbstractItemView::SingleSelection);
  // Cells cannot be edited in place, so renaming goes through the separate editor.
  EXPECT_EQ(form1->lvFiles->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(WindowTest, AFirstStartFillsTheListsForMp3AndWritesTheSettingsFile) {
  EXPECT_EQ(form1->bsSkinOfficeComboBox2->count(), 6);
  EXPECT_EQ(form1->bsSkinOfficeComboBox2->itemText(5), "新式格式");
  EXPECT_EQ(form1->bsSkinOfficeComboBox2->currentText(), "常用音频");
  // On a first start the lists show the MP3 format of category 0, with its audio bitrate and
  // sample rate.
  EXPECT_EQ(form1->bsSkinOfficeComboBox1->count(), 13);
  EXPECT_EQ(form1->bsSkinOfficeComboBox1->currentText(), "MP3 - MPEG Layer-3音频格式(*.mp3)");
  EXPECT_EQ(form1->All_Trant_Number, 200);
  EXPECT_EQ(form1->bsSkinComboBox3->currentText(), "128 kbps");
  EXPECT_EQ(form1->bsSkinComboBox10->currentText(), "44100");
  // MP3 has no video, so the four video lists are disabled and only the audio lists are in use.
  for (QComboBox* c : {static_cast<QComboBox*>(form1->bsSkinComboBox1), static_cast<QComboBox*>(form1->bsSkinComboBox2),
                       static_cast<QComboBox*>(form1->bsSkinComboBox9), static_cast<QComboBox*>(form1->bsSkinComboBox4)})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  EXPECT_TRUE(form1->bsSkinComboBox3->isEnabled());

  const std::string out = paths.defaultOutputFolder;
  EXPECT_EQ(form1->FileOutPutPath, out);
  EXPECT_EQ(form1->Video_OutPut_Folder_Edit->text().toStdString(), out);
  EXPECT_TRUE(std::filesystem::is_directory(out));
  const std::string file = TempDir::Read(paths.iniFile);
  // rfind with position 0 is a starts-with test: the file must begin with the output path section.
  EXPECT_EQ(file.rfind("[OutPath]\nOutPath=" + out + "\n", 0), 0u) << file;
  EXPECT_NE(file.find("[Options]\nThread_Count=0\nAfter_Done=0\n"
                                              "Thread_Priority=3\nOverwrite_File=1\nShow_Preview=0\n"),
            std::string::npos);
}

TEST_F(WindowTest, BrowsingStoresTheFolderAndACancelTakesTheLastConfirmedOne) {
  const std::string chosen = (dir / "chosen").string();
  std::filesystem::create_directories(chosen);
  dialogs.folders = {QString::fromStdString(chosen)};
  // bsSkinButton5 browses. The chosen folder goes to the field, the edit box and the settings
  // file.
  form1->bsSkinButton5Click();
  EXPECT_EQ(dialogs.titles.last(), "选择输出目录");
  EXPECT_EQ(form1->FileOutPutPath, chosen);
  EXPECT_EQ(form1->Video_OutPut_Folder_Edit->text().toStdString(), chosen);
  EXPECT_EQ(ini->ReadString("OutPath", "OutPath", ""), chosen);

  // Cancelled: the folder last confirmed in the dialog stays (and opens it).
  form1->FileOutPutPath = paths.defaultOutputFolder;
  // An empty folder string is how the fake dialog reports a cancel.
  dialogs.folders = {QString()};
  form1->bsSkinButton5Click();
  EXPECT_EQ(dialogs.starts.last().toStdString(), chosen);
  EXPECT_EQ(form1->FileOutPutPath, chosen);

  // bsSkinButton6 asks the actions recorder to open the output folder.
  form1->bsSkinButton6Click();
  ASSERT_EQ(actions.requests.size(), 1u);
  EXPECT_EQ(actions.requests[0], "open-folder " + chosen);
}

TEST_F(WindowTest, AnUnwritableSettingsFileShowsTheErrorAndUsesTheDefaultFolder) {
  form5.reset();
  form1.reset();
  std::filesystem::remove_all(dir / "exe");
  // A plain file named "exe" stands where the settings folder must be, so the settings file cannot
  // be written.
  dir.Write("exe", "not a folder");
  // The constructor still finishes: it shows the error and falls back to the default output
  // folder, which it creates.
  form1 = std::make_unique<TForm1>(paths, dialogs, actions);
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.messages[0].text.toStdString(), "Unable to write to " + paths.iniFile.string());
  EXPECT_EQ(form1->Video_OutPut_Folder_Edit->text().toStdString(), paths.defaultOutputFolder);
  EXPECT_EQ(form1->FileOutPutPath, paths.defaultOutputFolder);
  EXPECT_TRUE(std::filesystem::is_directory(paths.defaultOutputFolder));
}

TEST_F(WindowTest, RenamingInPlaceWritesTheNameWithTheFormatsExtension) {
  AddRow("/in/song.wav", "song.mp3", 100, "000010000004");
  form1->SelectEntry(0);
  // N26 opens the editor on the output name without its extension.
  form1->N26Click();
  EXPECT_TRUE(form1->edt->isVisibleTo(form1.get()));
  EXPECT_EQ(form1->edt->text(), "song");
  form1->edt->setText("");
  form1->edtExit();  // nothing typed: nothing written, the editor stays
  EXPECT_TRUE(form1->edt->isVisibleTo(form1.get()));
  // The format's extension is always appended, so typing "song.mp3" stores "song.mp3.mp3". The
  // entry's file name is the output folder, a slash, then that name.
  form1->edt->setText("song.mp3");
  form1->edtExit();
  EXPECT_FALSE(form1->edt->isVisibleTo(form1.get()));
  EXPECT_EQ(form1->Entries().Cell(0, queue::colOutputFile), "song.mp3.mp3");
  EXPECT_EQ(form1->Entries().OO1[0].FileName, form1->FileOutPutPath + "/song.mp3.mp3");

  form1->N26Click();
  // A name with a slash is refused with a message, and the cell keeps the previous name.
  form1->edt->setText("../escape");
  form1->edtExit();
  EXPECT_EQ(form1->Entries().Cell(0, queue::colOutputFile), "song.mp3.mp3") << "a slash leaves the folder";
  EXPECT_EQ(dialogs.messages.back().text, "文件名不能包含字符“/”！");

  // With no selection, rename only shows a prompt.
  form1->lvFiles->clearSelection();
  form1->N26Click();
  EXPECT_EQ(dialogs.messages.back().title, "提示");
  EXPECT_EQ(dialogs.messages.back().text, "请先选中您需要重命名的项目！");
}

TEST_F(WindowTest, HelpAndWebSiteOpenTheirPagesInTheBrowser) {
  form1->N15->trigger();
  form1->N19->trigger();
  // N15 opens the help page under the site and N19 the site itself.
  EXPECT_EQ(actions.requests, (std::vector<std::string>{"open-url http://www.quorvane.com/help.html",
                                                        "open-url http://www.quorvane.com"}));
  // option.ini may name another site.
  ini->WriteString("Web", "Site", "https://example.org/");
  form1->N15Click();
  EXPECT_EQ(actions.requests.back(), "open-url https://example.org/help.html");
}

TEST(FileDialogFilters, PatternsMatchAnyLetterCase) {
  // Each letter becomes a bracket of its lower and upper case. Digits, stars, dots and hyphens
  // pass through, so "*.3gp" gives "*.3[gG][pP]".
  EXPECT_EQ(app::CaseFreePattern("*.avi"), "*.[aA][vV][iI]");
  EXPECT_EQ(app::CaseFreePattern("*.3gp"), "*.3[gG][pP]");
  EXPECT_EQ(app::CaseFreePattern("*.*"), "*.*");
  EXPECT_EQ(app::CaseFreePattern("*.dvr-ms"), "*.[dD][vV][rR]-[mM][sS]");
}

TEST_F(WindowTest, APictureTypeThatCannotBeStoredLeavesTheCheckMarkWhereItWas) {
  // A folder in the settings file's place: every write is refused.
  std::filesystem::remove(paths.iniFile);
  std::filesystem::create_directories(paths.iniFile / "x");
  // Choosing JPG fails to save and shows one message, and BMP stays the checked type.
  form1->JPG1->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.startsWith("Unable to write to"));
  EXPECT_TRUE(form1->BMP1->isChecked());
  EXPECT_FALSE(form1->JPG1->isChecked());
}
