#pragma once
#include <QDialog>
#include <string>

namespace zefra::gui {

// The program information: icon, version texts and a notice naming the settings' brand.
class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  CAboutDlg(QWidget* parent, const std::string& brandName);

  // The fixed text ahead of the brand name in field 1015.
  static const char* const kNoticePrefix;
};

}  // namespace zefra::gui
