// The graphic receipt logo window (records 411 and 426): shows the logo,
// loads a replacement from a one-bit BMP file, saves the shown logo as one,
// and writes the logo back as one record line per pixel row.
#pragma once

#include "app/core/grphlogo.h"
#include "editors/frame/editorframe.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QToolButton;

namespace editors {

class TEditGrphLogoForm : public EditorFrame {
    Q_OBJECT
public:
    TEditGrphLogoForm(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);
    static job::EditorBase* Create(job::EditorHost& host, const job::EditorClass& cls, job::TActionA* entry);

    int LogoWidth() const { return logo_.Width; }
    int LogoHeight() const { return logo_.Height; }
    int LogoKind() const { return logoKind_; }
    int LineCount() const { return lineCount_; }
    bool LowerLogoChoice() const { return lowerChoice_; }
    const orvik::LogoBitmap& Logo() const { return logo_; }

    void OpnBtnClick();
    void SavBtnClick();
    // 0 the upper logo (411), 1 the lower one (426).
    void LogoTypRGBoxClick(int index);

protected:
    void DispControl() override;
    void SetCaption() override;
    void SetDataToGrid(const orvik::TPresetDat& data, int row) override;
    void WriteRecords(std::vector<ModRecord>& out) override;
    void ReadingAnew() override { readLogo(); }

private:
    void readLogo();
    void showLogo();
    QString startFolder(const char* section) const;

    orvik::LogoBitmap logo_;
    std::unique_ptr<orvik::LogoStreamReader> reader_;
    int logoKind_ = 0;
    int lineCount_ = 0;
    int logoIndex_ = 0;
    bool lowerChoice_ = false;
    QToolButton* opnBtn_ = nullptr;
    QToolButton* savBtn_ = nullptr;
    QGroupBox* typBox_ = nullptr;
    QButtonGroup* typGroup_ = nullptr;
    QLabel* image_ = nullptr;
};

}  // namespace editors
