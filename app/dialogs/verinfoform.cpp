/*
 * Fills a read-only dialog once, in its constructor, and then sizes it to what it holds. The
 * static helpers work on byte strings: they turn file paths into fixed-width lines of name,
 * version or date, and description, and the constructor decodes these for the widgets. The columns
 * line up through padding alone, so the widgets showing them use a typewriter font. Files that
 * cannot be read lead to blank columns or left-out lines rather than errors. fitToContent comes
 * last, because it measures the finished texts.
 */
#include "verinfoform.h"

#include "app/core/corefiles.h"
#include "app/core/jobstate.h"
#include "app/core/paratable.h"
#include "app/formtext.h"
#include "app/helpsystem.h"
#include "comm/varrow.h"
#include "common/codepage.h"
#include "common/filelayer.h"
#include "common/version.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvik {

namespace {

constexpr int kHelpContext = 76;
constexpr const char *kLibraryFile = "libvarrow.so";

using corefiles::qpath;

// A standard exception from the version lookup becomes an empty string, so the file still gets its
// line, with a blank version column.
std::string versionOf(const std::string &path, const char *name)
{
    try {
        return common::GetVersionString(qpath(path), name);
    } catch (const std::exception &) {
        return std::string();
    }
}

std::string fileNameOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Wraps the library call so that a nonzero return code reads as "no file", which ParaInfoLines
// skips.
TFormVerInfo::ParaFileLookup TFormVerInfo::DefaultParaFileLookup()
{
    return [](int model) {
        // Zeroed and one byte longer than the size passed on, so the last byte stays a terminator
        // while the library keeps within 255.
        char buf[256] = {};
        if (ecr_Get_ParaFileName(model, buf, 255) != 0)
            return std::string();
        return std::string(buf);
    };
}

std::string TFormVerInfo::FileDateText(const std::string &path)
{
    const QFileInfo info(qpath(path));
    // A missing file gives "1899/12/30 00:00:00", not an empty text, so callers cannot detect
    // absence by an empty result.
    const QDateTime when = info.exists() ? info.lastModified() : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return when.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")).toStdString();
}

std::string TFormVerInfo::FileInfoLine(const std::string &path)
{
    char line[128];
    // The precisions cap the columns at 15, 11 and 24 bytes, so with the two gaps of 4 the line
    // takes at most 58 bytes plus terminator. "libvarrow.so" is padded from 12 to 15, and the
    // 19-character date is set right with 5 blanks before it.
    std::snprintf(line, sizeof line, "%-15.15s    %11.11s    %24.24s", fileNameOf(path).c_str(),
                  versionOf(path, "FileVersion").c_str(), FileDateText(path).c_str());
    return line;
}

// Reads the index line by line and keeps a model only if its number, its file, the description and
// the date can all be had. The result follows the index order, and a model named on two lines is
// listed twice.
std::vector<std::string> TFormVerInfo::ParaInfoLines(const std::string &programDir, const ParaFileLookup &lookup)
{
    std::vector<std::string> result;
    const QString index = common::ResolvePathNoCase(qpath(programDir), QStringLiteral("para/para.idx"));
    std::vector<std::string> lines;
    if (!common::ReadTextLines(index, lines))
        return result;   // a missing or unreadable index lists nothing
    for (const std::string &line : lines) {
        if (line.empty() || line[0] != '#')
            continue;
        const auto colon = line.find(':');
        // The number lies between '#' and the colon: in "#12:abc" the colon is at 3, so 2
        // characters from position 1 give "12". Without a colon the rest of the line is taken, and
        // atoi stops at the first non-digit.
        const std::string number = line.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
        const int model = std::atoi(number.c_str());
        // atoi gives 0 for text that does not start with a number, so such lines drop out here
        // along with a literal 0.
        if (model == 0)
            continue;
        // An empty lookup function is allowed; it finds no file for any model, and the list stays
        // empty.
        const std::string para = lookup ? lookup(model) : std::string();
        if (para.empty() || !QFileInfo::exists(qpath(para)))
            continue;
        const std::string description = GetParaTextFrom(para, 1000);
        const std::string date = FileDateText(para);
        if (description.empty() || date.empty())
            continue;
        char out[128];
        // At most 15 + 1 + 20 + 1 + 40 = 77 bytes, well inside the buffer; longer names and
        // descriptions are cut.
        std::snprintf(out, sizeof out, "%-15.15s %20.20s %-40.40s", fileNameOf(para).c_str(), date.c_str(),
                      description.c_str());
        result.push_back(out);
    }
    return result;
}

TFormVerInfo::TFormVerInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormVerInfo"));
    resize(435, 326);
    // Taken over before the labels are made, because the large version font below is derived from
    // the dialog's own font.
    if (parent)
        setFont(parent->font());

    versionLb_ = new QLabel(this);
    versionLb_->setObjectName(QStringLiteral("VersionLb"));
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    versionLb_->setFont(big);
    versionLb_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    copyrightLb_ = new QLabel(this);
    copyrightLb_->setObjectName(QStringLiteral("LegalLb"));
    fileInfoLb_ = new QLabel(this);
    fileInfoLb_->setObjectName(QStringLiteral("FileInfoLb"));
    label4_ = new QLabel(this);
    label4_->setObjectName(QStringLiteral("Label4"));
    // Keeps the label from reading markup into a file name, and keeps the line break between the
    // two files.
    label4_->setTextFormat(Qt::PlainText);
    QFont fixed(QStringLiteral("Courier New"));
    // Where Courier New is not installed, the hint asks for another typewriter face, so that the
    // padded columns still line up.
    fixed.setStyleHint(QFont::TypeWriter);
    label4_->setFont(fixed);
    paraInfoLb_ = new QLabel(this);
    paraInfoLb_->setObjectName(QStringLiteral("ParaInfoLb"));
    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setReadOnly(true);
    memo1_->setFont(fixed);
    // Wrapping would break the columns; fitToContent makes room for the widest line instead.
    memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    okBtn_ = new QPushButton(this);
    okBtn_->setObjectName(QStringLiteral("OkBtn"));
    okBtn_->setDefault(true);
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
    // Stores the context on the dialog and installs its F1 key.
    SetHelpContext(this, kHelpContext);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okBtn_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(versionLb_);
    layout->addWidget(copyrightLb_);
    layout->addSpacing(8);
    layout->addWidget(fileInfoLb_);
    layout->addWidget(label4_);
    layout->addWidget(paraInfoLb_);
    // The list is the only widget with a stretch factor, so it takes the extra height when the
    // window grows.
    layout->addWidget(memo1_, 1);
    layout->addLayout(buttons);

    // Texts.
    okBtn_->setText(FormText(0, 1, 1));
    versionLb_->setText(QStringLiteral("Version ") + QString::fromStdString(common::OwnVersionString("ProductVersion")));
    copyrightLb_->setText(common::DecodeText(common::OwnVersionString("LegalCopyright")));
    setWindowTitle(FormText(10, 17, 1));
    fileInfoLb_->setText(FormText(10, 17, 2));
    paraInfoLb_->setText(FormText(10, 17, 3));

    // The executable and the library beside it.
    const std::string programDir = jobState().ProgramDir;
    const std::string exe = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    // The library name is appended without a separator, so ProgramDir has to end in a slash.
    label4_->setText(common::DecodeText(FileInfoLine(exe)) + QLatin1Char('\n') +
                     common::DecodeText(FileInfoLine(programDir + kLibraryFile)));

    // The parameter files of the model index.
    QStringList lines;
    for (const std::string &line : ParaInfoLines(programDir, DefaultParaFileLookup()))
        lines << common::DecodeText(line);
    memo1_->setPlainText(lines.join(QLatin1Char('\n')));
    fitToContent(lines);
}

void TFormVerInfo::fitToContent(const QStringList &memoLines)
{
    // The parameter list shows every line whole, without scroll bars, up to a
    // screenful; the window grows from its design size to hold it.
    constexpr int kMaxVisibleLines = 20;
    const QFontMetrics fm(memo1_->font());
    int textWidth = 0;
    for (const QString &line : memoLines)
        textWidth = std::max(textWidth, fm.horizontalAdvance(line));
    // At least 4 rows, so an empty list still shows as a box: 3 lines give 4 rows, 12 give 12, and
    // 50 give 20.
    const int rows = std::clamp(int(memoLines.size()), 4, kMaxVisibleLines);
    // What the edit adds around its text, on both sides: a frame of 1 and a document margin of 4
    // make 2 + 8 = 10 pixels.
    const int frame = 2 * memo1_->frameWidth() + 2 * int(std::ceil(memo1_->document()->documentMargin()));
    int width = textWidth + frame + fm.averageCharWidth();
    // Above 20 lines the vertical bar appears and would cover the end of the widest line without
    // this extra width.
    if (memoLines.size() > kMaxVisibleLines)
        width += memo1_->verticalScrollBar()->sizeHint().width();
    // The minimum sizes feed the layout's size hint, so both have to be set before sizeHint() is
    // read below.
    memo1_->setMinimumSize(width, rows * fm.lineSpacing() + frame);
    label4_->setMinimumWidth(label4_->sizeHint().width());
    const QSize wanted = sizeHint().expandedTo(QSize(435, 326));
    if (const QScreen *screen = this->screen())
        resize(wanted.boundedTo(screen->availableSize()));
    else
        resize(wanted);
}

} // namespace orvik
