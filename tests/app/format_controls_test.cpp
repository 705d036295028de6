/*
 * Drives the format lists of the main window and checks what each change writes into the queue.
 * The category list bsSkinOfficeComboBox2 refills the format list bsSkinOfficeComboBox1, and a
 * format refills the six choice lists. The tests compare queue cells after each step. The
 * selection code in these tests is the category position plus one, followed by the two-digit
 * format position: category 4 with format 1 gives "501". A change reaches an entry only while one
 * is selected, and selecting an entry puts its format and choices back on the lists.
 */
#include <QSignalSpy>

#include "tests/app/window_fixture.h"

using queue::Column;

namespace {

// Gathers the item texts in order, so a whole list can be compared in one expectation.
QStringList Items(const QComboBox* c) {
  QStringList l;
  for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
  return l;
}

}  // namespace

// Cell always reads row 0. The two Choose helpers run the change handler themselves right after
// setting the index.
class FormatControls : public WindowTest {
 protected:
  std::string Cell(Column c) { return form1->Entries().Cell(0, c); }
  void ChooseCategory(int position) {
    form1->bsSkinOfficeComboBox2->setCurrentIndex(position);
    form1->bsSkinOfficeComboBox2Change();
  }
  void ChooseFormat(int position) {
    form1->bsSkinOfficeComboBox1->setCurrentIndex(position);
    form1->bsSkinOfficeComboBox1Change();
  }
};

// The category starts at position 0, so format 10 gives the code "1" + "10" = "110". The
// audio-only format also marks the entry as having no video.
TEST_F(FormatControls, AFormatChangeRenamesTheSelectedEntryAndStoresItsSelectionCode) {
  AddRow("/in/song.wav", "song.mp3", 100, "000010000004");
  form1->SelectEntry(0);
  ChooseFormat(10);  // FLAC-音频格式(*.flac)
  EXPECT_EQ(Cell(queue::colOutputFile), "song.flac");
  EXPECT_EQ(Cell(queue::colSelectionCode), "110");
  EXPECT_EQ(Cell(queue::colNoVideo), "True");
  EXPECT_EQ(Cell(queue::colAudioCodec), "flac");

  ChooseCategory(4);
  ChooseFormat(1);  // 高压缩MP3音频格式(*.mp3)
  // After category 4 and format 1, the code becomes "4+1" then "01", which is "501".
  EXPECT_EQ(form1->All_Trant_Number, 3001);
  EXPECT_EQ(Cell(queue::colSelectionCode), "501");
  EXPECT_EQ(Cell(queue::colOutputFile), "song.mp3");
  // The entry carries what the lists show over the profile: 96 kbps, 22050 Hz.
  EXPECT_EQ(Cell(queue::colAudioBitrate), "96000");
  EXPECT_EQ(Cell(queue::colSampleRate), "22050");
  // The choices cell is rewritten from the lists' positions after the format change, not kept from
  // the row as it was added.
  EXPECT_EQ(Cell(queue::colChoices), "000008000002");

  // Choosing the category shown again still starts over at its first format.
  ChooseCategory(4);
  EXPECT_EQ(form1->bsSkinOfficeComboBox1->currentIndex(), 0);
  EXPECT_EQ(Cell(queue::colSelectionCode), "500");
}

TEST_F(FormatControls, WithoutASelectedEntryAFormatChangeOnlyRefillsTheLists) {
  AddRow("/in/song.wav", "song.mp3", 100, "000010000004");
  // Row equality shows that no cell of the unselected entry changed.
  const queue::Row before = form1->Entries().RowAt(0);
  ChooseCategory(1);
  ChooseFormat(9);  // 3GP
  EXPECT_EQ(form1->All_Trant_Number, 109);
  EXPECT_EQ(form1->Entries().RowAt(0), before);
  // 3GP preselects "12" even though "1" is first in the frame-rate list.
  EXPECT_EQ(Items(form1->bsSkinComboBox9), QStringList({"1", "2", "3", "5", "10", "12", "15"}));
  EXPECT_EQ(form1->bsSkinComboBox9->currentText(), "12");
  EXPECT_EQ(Items(form1->bsSkinComboBox10), QStringList({"8000"}));
  EXPECT_EQ(Items(form1->bsSkinComboBox4), QStringList({"保持原视频模式", "普通视频4:3模式"}));
  // Every choice list is enabled for a video format.
  for (QComboBox* c : form1->findChildren<app::TChoiceCombo*>()) EXPECT_TRUE(c->isEnabled());

  ChooseCategory(0);
  ChooseFormat(12);  // AMR
  // For AMR, the audio bitrate list defaults to its fifth item, not its first.
  EXPECT_EQ(form1->bsSkinComboBox3->currentText(), "7.4 kbps");
  EXPECT_EQ(form1->bsSkinComboBox3->itemText(0), "4.75 kbps");
  // For an audio-only format, each of the four video lists shrinks to a single disabled item.
  for (QComboBox* c : {static_cast<QComboBox*>(form1->bsSkinComboBox1), static_cast<QComboBox*>(form1->bsSkinComboBox2),
                       static_cast<QComboBox*>(form1->bsSkinComboBox9), static_cast<QComboBox*>(form1->bsSkinComboBox4)}) {
    EXPECT_EQ(c->count(), 1);
    EXPECT_FALSE(c->isEnabled());
  }

  ChooseCategory(3);
  ChooseFormat(11);  // iPod touch MPEG-4 480P宽屏视频
  EXPECT_EQ(form1->bsSkinComboBox1->currentText(), "640*272");
  EXPECT_EQ(form1->bsSkinComboBox4->currentText(), "宽屏视频16:9模式");
}

TEST_F(FormatControls, AListRaisesItsChangeOnlyWhenItsShownTextChanges) {
  ChooseCategory(1);
  ChooseFormat(13);  // VCD: "320*240" at position 4
  // The spies are made after VCD has been set up, so only the switch to category 3 is counted.
  QSignalSpy resolution(form1->bsSkinComboBox1, &app::TChoiceCombo::ShownTextChanged);
  QSignalSpy videoBitrate(form1->bsSkinComboBox2, &app::TChoiceCombo::ShownTextChanged);
  ChooseCategory(3);  // its first format, iPod 320X240: "320*240" at position 3
  // The resolution index moves from 4 to 3 but its text stays "320*240", so that list raises no
  // change.
  EXPECT_EQ(form1->bsSkinComboBox1->currentIndex(), 3);
  EXPECT_EQ(resolution.count(), 0);
  EXPECT_EQ(videoBitrate.count(), 1);  // "528 kbps" -> "1000 kbps"
}

// Each row of the table starts from the choices code the row before it left. A pick writes the
// shown value into its column and its position into a two-digit slot of the choices code. For
// example, position 19 in bsSkinComboBox1 turns the leading "00" into "19". Position 0 writes an
// empty value.
TEST_F(FormatControls, PickingAChoiceWritesItsPositionAndValueIntoTheSelectedEntry) {
  AddRow("/in/clip.mp4", "clip.avi", 200, "000310000904");
  form1->SelectEntry(0);
  ASSERT_EQ(form1->bsSkinOfficeComboBox1->currentText(), "AVI - 音频视频交错格式(*.avi)");
  struct Case {
    QComboBox* list;
    int position;
    Column column;
    const char* value;
    const char* choices;
  } cases[] = {
      {form1->bsSkinComboBox1, 19, queue::colFrameSize, "1280*720", "190310000904"},
      {form1->bsSkinComboBox1, 0, queue::colFrameSize, "", "000310000904"},
      {form1->bsSkinComboBox4, 3, queue::colAspect, "37:20", "000310030904"},
      {form1->bsSkinComboBox4, 0, queue::colAspect, "", "000310000904"},
      {form1->bsSkinComboBox2, 7, queue::colVideoBitrate, "2000000", "000710000904"},
      {form1->bsSkinComboBox9, 0, queue::colFrameRate, "", "000710000004"},
      {form1->bsSkinComboBox10, 1, queue::colSampleRate, "16000", "000710000001"},
      {form1->bsSkinComboBox3, 16, queue::colAudioBitrate, "320000", "000716000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list->objectName().toStdString() + " " + std::to_string(c.position));
    c.list->setCurrentIndex(c.position);
    EXPECT_EQ(Cell(c.column), c.value);
    EXPECT_EQ(Cell(queue::colChoices), c.choices);
  }

  // An AMR entry: "7.4 kbps" is 7400 bit/s at characters 5-6.
  form1->Entries().Clear();
  AddRow("/in/voice.wav", "voice.amr", 112, "000000000000");
  form1->SelectEntry(0);
  // Going to 0 first makes the later move to 4 a real index change.
  form1->bsSkinComboBox3->setCurrentIndex(0);
  form1->bsSkinComboBox3->setCurrentIndex(4);
  EXPECT_EQ(Cell(queue::colAudioBitrate), "7400");
  EXPECT_EQ(Cell(queue::colChoices).substr(4, 2), "04");
}

TEST_F(FormatControls, WithoutASelectedEntryAPickChangesNoWorkingFieldAndNoEntry) {
  AddRow("/in/song.wav", "song.mp3", 100, "000010000004");
  const queue::Row before = form1->Entries().RowAt(0);
  const int bitrate = form1->W.Video_AudioBitrate;
  // With no entry selected, a pick changes neither the working field nor the row.
  form1->bsSkinComboBox3->setCurrentIndex(3);
  EXPECT_EQ(form1->W.Video_AudioBitrate, bitrate);
  EXPECT_EQ(form1->Entries().RowAt(0), before);
  // It takes effect at the next add, through the six shown texts.
  form1->Button13Click();
  EXPECT_EQ(form1->W.Video_AudioBitrate, 40000);
  EXPECT_EQ(form1->W.Video_VideoBitrate, -1000);
}

// The code 205 means category 1, format 5. The choices "010203040505" restore the lists, two
// digits each, as 1, 2, 3, 4, 5 and 5: bsSkinComboBox1 to 1, 2 to 2, 3 to 3, 4 to 4, 9 to 5 and 10
// to 5.
TEST_F(FormatControls, SelectingAnEntryRestoresItsFormatAndChoicesAndLeavesTheEntryAlone) {
  AddRow("/in/a.avi", "a.mkv", 205, "010203040505");
  AddRow("/in/b.avi", "b.mp4", 304, "060307020003");
  const queue::Row a = form1->Entries().RowAt(0), b = form1->Entries().RowAt(1);
  form1->SelectEntry(0);
  EXPECT_EQ(form1->bsSkinOfficeComboBox2->currentIndex(), 1);
  EXPECT_EQ(form1->bsSkinOfficeComboBox1->currentIndex(), 5);
  EXPECT_EQ(form1->bsSkinComboBox1->currentIndex(), 1);
  EXPECT_EQ(form1->bsSkinComboBox2->currentIndex(), 2);
  EXPECT_EQ(form1->bsSkinComboBox3->currentIndex(), 3);
  EXPECT_EQ(form1->bsSkinComboBox4->currentIndex(), 4);
  EXPECT_EQ(form1->bsSkinComboBox9->currentIndex(), 5);
  EXPECT_EQ(form1->bsSkinComboBox10->currentIndex(), 5);
  EXPECT_EQ(form1->T_Movie_PLayer_FileName, "/in/a.avi");
  // The row is the master copy: showing it writes nothing back, not even
  // the first format of the category passed on the way.
  EXPECT_EQ(form1->Entries().RowAt(0), a);

  // The code 304 shows category 2, format 4. Moving between two entries leaves both rows exactly
  // as added.
  form1->SelectEntry(1);
  EXPECT_EQ(form1->bsSkinOfficeComboBox2->currentText(), "MP4视频");
  EXPECT_EQ(form1->bsSkinOfficeComboBox1->currentText(), "MP4 H264编码视频(*.mp4)");
  EXPECT_EQ(form1->bsSkinComboBox1->currentText(), "352*288");
  EXPECT_EQ(form1->bsSkinComboBox2->currentText(), "816 kbps");
  EXPECT_EQ(form1->bsSkinComboBox4->currentText(), "宽屏视频16:9模式");
  EXPECT_EQ(form1->Entries().RowAt(1), b);
  EXPECT_EQ(form1->Entries().RowAt(0), a);
}

// Row 1's code cell is blanked, row 2's choices code is two characters short, and row 3 asks for a
// position that list has not got. Choosing category 2 and format 3 first sets a state that a
// selection of any of these rows must not change.
TEST_F(FormatControls, AMalformedEntryLeavesEveryControlAlone) {
  AddRow("/in/a.avi", "a.mp3", 100, "000010000004");
  AddRow("/in/b.avi", "b.mp3", 0, "000010000004");
  AddRow("/in/c.avi", "c.mp3", 100, "0010000904");
  AddRow("/in/d.avi", "d.mkv", 205, "010203040506");  // S1 has no position 6
  form1->Entries().SetCell(1, queue::colSelectionCode, "");
  ChooseCategory(2);
  ChooseFormat(3);
  // The player file name staying empty shows that no preview was opened. No message is shown
  // either.
  for (int row : {1, 2, 3}) {
    form1->SelectEntry(row);
    EXPECT_EQ(form1->bsSkinOfficeComboBox2->currentIndex(), 2);
    EXPECT_EQ(form1->bsSkinOfficeComboBox1->currentIndex(), 3);
    EXPECT_EQ(form1->T_Movie_PLayer_FileName, "");
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FormatControls, TheSixthCategoryOffersTodaysFormatsWithTheirIconAndEveryCategoryShowsAtOnce) {
  // The category list shows every item without scrolling, and the sixth category has an icon.
  EXPECT_GE(form1->bsSkinOfficeComboBox2->maxVisibleItems(), form1->bsSkinOfficeComboBox2->count());
  EXPECT_FALSE(form1->bsSkinOfficeComboBox2->itemIcon(5).isNull());
  AddRow("/in/clip.avi", "clip.avi", 200, "000310000904");
  form1->SelectEntry(0);
  ChooseCategory(5);
  EXPECT_EQ(form1->bsSkinOfficeComboBox1->count(), 8);
  for (int i = 0; i < form1->bsSkinOfficeComboBox1->count(); ++i)
    EXPECT_FALSE(form1->bsSkinOfficeComboBox1->itemIcon(i).isNull()) << i;
  EXPECT_EQ(form1->bsSkinOfficeComboBox1->currentText(), "MP4 H.265/HEVC视频(*.mp4)");
  // Category 5's first format gives the code "600" and renames the output to .mp4.
  EXPECT_EQ(form1->All_Trant_Number, 700);
  EXPECT_EQ(Cell(queue::colSelectionCode), "600");
  EXPECT_EQ(Cell(queue::colOutputFile), "clip.mp4");
  EXPECT_EQ(Cell(queue::colVideoCodec), "libx265");
  EXPECT_EQ(form1->bsSkinComboBox2->currentText(), "恒定质量 (CRF 28)");
  // The video bitrate list here begins with a constant-quality item rather than a rate.
  EXPECT_EQ(form1->bsSkinComboBox2->currentIndex(), 0);
  for (QComboBox* c : form1->findChildren<app::TChoiceCombo*>()) EXPECT_TRUE(c->isEnabled());

  // Format 4 gives "604". It switches the audio codec and leaves one sample rate.
  ChooseFormat(4);  // WebM VP9
  EXPECT_EQ(Cell(queue::colOutputFile), "clip.webm");
  EXPECT_EQ(Cell(queue::colSelectionCode), "604");
  EXPECT_EQ(Cell(queue::colAudioCodec), "libopus");
  EXPECT_EQ(Items(form1->bsSkinComboBox10), QStringList({"48000"}));

  // Opus is audio-only, so the four video lists are disabled as for MP3.
  ChooseFormat(6);  // Opus sound
  EXPECT_EQ(Cell(queue::colOutputFile), "clip.opus");
  EXPECT_EQ(Cell(queue::colNoVideo), "True");
  for (QComboBox* c : {static_cast<QComboBox*>(form1->bsSkinComboBox1), static_cast<QComboBox*>(form1->bsSkinComboBox2),
                       static_cast<QComboBox*>(form1->bsSkinComboBox9), static_cast<QComboBox*>(form1->bsSkinComboBox4)})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();

  // An entry of the sixth category is restored from its selection code.
  form1->Entries().Clear();
  // The code 603 restores category 5, format 3, and the choices set the resolution and bitrate
  // lists.
  AddRow("/in/a.avi", "a.webm", 603, "020500000000");
  form1->SelectEntry(0);
  EXPECT_EQ(form1->bsSkinOfficeComboBox2->currentText(), "新式格式");
  EXPECT_EQ(form1->bsSkinOfficeComboBox1->currentText(), "WebM AV1视频(*.webm)");
  EXPECT_EQ(form1->bsSkinComboBox1->currentText(), "640*360");
  EXPECT_EQ(form1->bsSkinComboBox2->currentText(), "2000 kbps");
}
