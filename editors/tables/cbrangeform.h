// TEditCBRangeForm: the combo range keypad. The user types a PLU code
// pattern with on-screen keys (digits, "00", "000" and Range for the
// wildcard "x"); the lines under the entry say which codes it covers.
#pragma once

#include "app/core/combopattern.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

namespace editors {

class TEditCBRangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditCBRangeForm(QWidget* parent = nullptr);

    // The keypad shown modally: the pattern of OK (may be empty), empty when
    // cancelled or closed.
    static std::string Run(QWidget* parent);

    // A key: "0".."9", "00", "000" or "x" (the Range key).
    void Btn0Click(const QString& key);
    void ClrBtnClick();
    void OKBtnClick();
    const std::string& Entry() const { return entry_.Entry(); }
    // What OK handed back (empty until then).
    const std::string& Result() const { return result_; }

private:
    void show(const orvik::ComboRangeEntry::View& view);
    orvik::ComboRangeEntry entry_;
    std::string result_;
    QLineEdit* edit_ = nullptr;
    QLabel* view3_ = nullptr;
    QLabel* view_ = nullptr;
    QLabel* view2_ = nullptr;
};

}  // namespace editors
