#pragma once
// The pages of the program's help folder as text: titles and a word search
// over every page, for the help window's search field.

#include <QString>

#include <vector>

namespace orvik {

class HelpPages {
public:
    struct Page {
        QString file;  // file name inside the folder
        QString title;
        QString text;  // the page without tags, entities decoded
    };

    // Reads every .html page of the folder (none when it is missing).
    explicit HelpPages(const QString &folder);

    const std::vector<Page> &Pages() const { return pages_; }
    // The pages that hold every word of the query, ignoring letter case,
    // ordered by title; an empty query finds nothing.
    std::vector<const Page *> Search(const QString &query) const;

    static QString PageText(const QString &html);
    static QString PageTitle(const QString &html);

private:
    std::vector<Page> pages_;
};

} // namespace orvik
