#include "comm/convert/listline.h"

#include "comm/convert/convutil.h"

namespace varrow::convert {

namespace {

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isControl(char c)
{
    return uint8_t(c) < 32;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What a number field of a list or PLU line holds: flag bytes hexadecimal digits (the
// "/" between them), a group, message, HALO, recyclable PLU or table number
// digits; a sign or a letter among them is a number the register reads
// otherwise.
bool fitsNumberField(char rule, char c)
{
    if (rule == 'F')
        return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '/';
    if (rule == 'H' || rule == 'L' || rule == 'M' || rule == 'O' || rule == 'T')
        return isDigit(c);
    return true;
}

} // namespace

bool FieldScanner::nextField()
{
    while (pos_ < data_.size()) {
        char c = data_[pos_];
        // The "/" that ends the last value of a field starts no sub-field.
        if (c == '/' && (pos_ + 1 == data_.size() || data_[pos_ + 1] == '\t')) {
            pos_ += pos_ + 1 == data_.size() ? 1 : 2;
            continue;
        }
        if (isUpper(c) || c == '/') {
            letter_ = c;
            if (c != '/')
                rule_ = c;
            ++pos_;
            return true;
        }
        // A field that does not begin with a letter is passed over.
        size_t tab = data_.find('\t', pos_);
        pos_ = tab == std::string_view::npos ? data_.size() : tab + 1;
    }
    return false;
}

const LayoutEntry* FieldScanner::findItem(char itemLetter)
{
    int start = letter_ == '/' ? lastItem_ + 1 : 0;
    char wanted = letter_ == '/' ? '/' : itemLetter;
    for (int i = start < 0 ? 0 : start; i < int(entries_.size()); ++i) {
        if (entries_[size_t(i)].letter == wanted) {
            lastItem_ = i;
            return &entries_[size_t(i)];
        }
    }
    cv_.fail(ResultUnknownLetter);
    return nullptr;
}

bool FieldScanner::hasItem(char itemLetter) const
{
    for (const LayoutEntry& entry : entries_)
        if (entry.letter == itemLetter)
            return true;
    return false;
}

void FieldScanner::failField()
{
    cv_.failField({dat_.code, recordNameOf(rec_), rule_});
}

void FieldScanner::finishField()
{
    while (pos_ < data_.size() && data_[pos_] != '\t' && data_[pos_] != '/')
        ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\t')
        ++pos_;
}

std::string FieldScanner::listLine()
{
    data_ = rec_.data;
    pos_ = 0;
    lastItem_ = -1;
    rule_ = 0;
    std::string line;
    while (cv_.ok() && nextField()) {
        const LayoutEntry* item = findItem(letter_);
        if (!item)
            break;
        int n = (dat_.code == 7004 && rule_ == 'B') ? item->count : item->width;
        std::string out(1, letter_);
        bool dropped = false;
        for (int k = 0; k < n && cv_.ok(); ++k) {
            switch (rule_) {
            case 'B': {
                size_t tab = data_.find('\t', pos_);
                size_t end = tab == std::string_view::npos ? data_.size() : tab;
                size_t slash = data_.find('/', pos_);
                size_t stop = (slash != std::string_view::npos && slash < end) ? slash + 1 : end;
                out += data_.substr(pos_, stop - pos_);
                pos_ = stop;
                break;
            }
            case 'C': case 'F': case 'L':
                if (pos_ >= data_.size() || isControl(data_[pos_]) || !fitsNumberField(rule_, data_[pos_])) {
                    failField();
                    break;
                }
                out += data_[pos_++];
                break;
            case 'D': case 'J': case 'K': case 'P': case 'Q': case 'R': case 'S':
                if (atFieldEnd()) {
                    k = n;
                    break;
                }
                if (isControl(data_[pos_])) {
                    failField();
                    break;
                }
                out += data_[pos_++];
                break;
            case 'N': case 'U':
                if (atFieldEnd()) {
                    out += ' ';
                } else {
                    out += data_[pos_++];
                }
                break;
            default:
                dropped = true;
                if (!atFieldEnd())
                    ++pos_;
                break;
            }
        }
        finishField();
        if (!dropped)
            line += out;
    }
    return line;
}

std::string FieldScanner::lookUpLine()
{
    data_ = rec_.data;
    pos_ = 0;
    lastItem_ = -1;
    rule_ = 0;
    std::string line;
    char previousLetter = 0;
    while (cv_.ok() && nextField()) {
        // A deletion names its customer by the code: without a V item of its
        // own it takes the code's item.
        const LayoutEntry* item = findItem(letter_ == 'V' && !hasItem('V') ? 'R' : letter_);
        if (!item)
            break;
        const bool trailingLetter = letter_ == 'R' || letter_ == 'V';
        // The customer's code is its key, as the PLU code is: cut to the
        // field it would name another customer. Extra leading zeros are
        // passed over; a code wider by any other digit fails. A shorter
        // code is filled with leading zeros: the register reads the whole
        // field, and would take the bytes after it for the code's end.
        size_t zeros = 0;
        if (rule_ == 'R' || rule_ == 'V') {
            const std::string_view code = data_.substr(pos_, data_.find('\t', pos_) - pos_);
            std::string_view value = code;
            if (value.empty() || !fitKeyCode(common::KeyKind::Customer, value, item->width)) {
                failField();
                break;
            }
            pos_ += code.size() - value.size();
            if (item->width > 0 && value.size() < size_t(item->width))
                zeros = size_t(item->width) - value.size();
        }
        std::string out;
        if (!trailingLetter && !(letter_ == 'A' && previousLetter == 'A'))
            out += letter_;
        out.append(zeros, '0');
        bool dropped = false;
        for (int k = int(zeros); k < item->width; ++k) {
            if (rule_ == 'A' || rule_ == 'N' || rule_ == 'R' || rule_ == 'V') {
                if (atFieldEnd())
                    break;
                out += data_[pos_++];
            } else {
                dropped = true;
                if (!atFieldEnd())
                    ++pos_;
            }
        }
        finishField();
        if (dropped)
            out.clear();
        out += '\t';
        if (trailingLetter)
            out += letter_;
        line += out;
        previousLetter = letter_;
    }
    return line;
}

std::string FieldScanner::pluLine(const std::string& prefix, std::string* links)
{
    data_ = rec_.data;
    pos_ = 0;
    lastItem_ = -1;
    rule_ = 0;
    std::string line = prefix;
    std::string keyPart;
    while (cv_.ok() && nextField()) {
        // A deletion mark uses the item of the PLU code.
        const LayoutEntry* item = findItem(letter_ == 'V' ? 'R' : letter_);
        if (!item)
            break;
        const bool trailingLetter = letter_ == 'R' || letter_ == 'V';
        // The PLU code, its deletion mark and the codes of the linked PLUs
        // are keys: one cut to the field would name another PLU. Leading
        // zeros beyond the field are passed over; other extra digits fail.
        if (letter_ != '/' && (rule_ == 'R' || rule_ == 'V' || rule_ == 'B')) {
            std::string_view value = data_.substr(pos_, data_.find_first_of("\t/", pos_) - pos_);
            const size_t written = value.size();
            if (!fitKeyCode(common::KeyKind::Plu, value, item->width)) {
                failField();
                break;
            }
            pos_ += written - value.size();
        }
        std::string out;
        if (!trailingLetter)
            out += letter_;
        bool dropped = false;
        for (int k = 0; k < item->width && cv_.ok(); ++k) {
            switch (rule_) {
            case 'F': case 'H': case 'L': case 'R': case 'T': case 'V':
                if (pos_ >= data_.size() || isControl(data_[pos_]) || !fitsNumberField(rule_, data_[pos_])) {
                    failField();
                    break;
                }
                out += data_[pos_++];
                break;
            case 'N': case 'U':
                if (atFieldEnd())
                    out += ' ';
                else
                    out += data_[pos_++];
                break;
            case 'A': case 'E': case 'G': case 'I': case 'W': case 'X': case 'Y': case 'Z':
                dropped = true;
                if (!atFieldEnd())
                    ++pos_;
                break;
            default: // B, C, D, J, K, M, O, P, Q, S
                if (atFieldEnd()) {
                    k = item->width;
                    break;
                }
                if (isControl(data_[pos_]) || !fitsNumberField(rule_, data_[pos_])) {
                    failField();
                    break;
                }
                out += data_[pos_++];
                break;
            }
        }
        finishField();
        if (dropped)
            continue;
        if (trailingLetter)
            out += letter_;
        if (rule_ == 'B') {
            *links += keyPart;
            *links += out;
            *links += "\r\n";
            continue;
        }
        line += out;
        if (trailingLetter)
            keyPart = line;
    }
    return line;
}

} // namespace varrow::convert
