// The version information ("About") window: product version and copyright,
// the executable and the library with their versions and dates, and the
// parameter files of the model index.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvik {

class TFormVerInfo : public QDialog {
    Q_OBJECT
public:
    explicit TFormVerInfo(QWidget *parent = nullptr);

    // The parameter file of a model (empty when none); the library's lookup by default.
    using ParaFileLookup = std::function<std::string(int model)>;
    static ParaFileLookup DefaultParaFileLookup();

    // The date text of a file's last write (the zero date when it is missing).
    static std::string FileDateText(const std::string &path);
    // "%-15.15s    %11.11s    %24.24s": name, file version, date.
    static std::string FileInfoLine(const std::string &path);
    // One line per model of the model index with a parameter file, its date and
    // description: "%-15.15s %20.20s %-40.40s". A missing index gives no line.
    static std::vector<std::string> ParaInfoLines(const std::string &programDir, const ParaFileLookup &lookup);

private:
    // Sizes the window so that the texts and the parameter list show whole.
    void fitToContent(const QStringList &memoLines);
    QLabel *versionLb_, *copyrightLb_, *fileInfoLb_, *label4_, *paraInfoLb_;
    QPlainTextEdit *memo1_;
    QPushButton *okBtn_;
};

} // namespace orvik
