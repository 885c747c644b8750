#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "core/BuilderDialogs.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace zefra::gui {

// The sixteen texts and the rack check box of the Options group ("Options ", template 140),
// built from the engine's table of its fields. It shows `texts` when it opens and writes
// them back on OK only.
class COptionsDlg : public QDialog {
  Q_OBJECT
 public:
  COptionsDlg(QWidget* parent, OptionsTexts& texts);

  int exec() override;
  // Refuses a text longer than its field's limit with "Please enter no more than %1
  // characters." and keeps the dialog open with that field selected.
  void accept() override;

 protected:
  // Sized to its fields, but never beyond the screen: they scroll instead.
  void showEvent(QShowEvent* event) override;

 private:
  struct Field {
    const OptionsField* field;
    QLineEdit* line = nullptr;      // single-line fields
    QPlainTextEdit* text = nullptr;  // multi-line fields
  };
  QWidget* AddField(int id);
  OptionsTexts ReadControls() const;

  OptionsTexts& m_texts;
  std::vector<Field> m_fields;
  QCheckBox* m_pRackBox = nullptr;
};

}  // namespace zefra::gui
