// The about dialog "关于软件": title, version, the program's icon and the web
// site's address as a link. Created once by the window and shown modally.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QUrl>

#include <functional>

class QPushButton;

// Opens a web page. The window passes its system-actions layer in; tests pass
// a recorder. Called on the GUI thread.
using OpenUrlFn = std::function<void(const QUrl&)>;

// A label that acts as a hyperlink: underlined, hand cursor, blue with a soft
// glow while the mouse is over it or it has the keyboard focus. Click, Enter
// or Space open the address through the callback.
class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  LinkLabel(const QString& address, OpenUrlFn open, QWidget* parent = nullptr);
  QUrl address() const { return address_; }
  bool isHot() const { return hot_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void setHot(bool hot);
  void restyle();

  QUrl address_;
  OpenUrlFn open_;
  bool hovered_ = false;
  bool hot_ = false;
  bool restyling_ = false;
};

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  // `webSite` is the base address (settings::WebSiteBase); the link shows it
  // and opens it.
  TForm2(const QString& webSite, OpenUrlFn openUrl, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* title_;
  QLabel* icon_;
  QLabel* version_;
  QLabel* siteCaption_;
  LinkLabel* link_;
  QPushButton* ok_;
};

// A font of one of `families` (the first installed), else the installed CJK
// font WenQuanYi Micro Hei, else the application's; `pixelSize` high.
QFont CjkFont(const QStringList& families, int pixelSize, bool bold);
