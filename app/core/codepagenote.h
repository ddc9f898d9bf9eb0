#pragma once
// The word that names the program's code page setting where the open job's
// register takes kanji that code page cannot hold (the names then show and
// import wrong); empty where the code page suits the job.

#include <QString>

namespace orvik {

QString KanjiCodePageNote();
// The same said short enough for the status bar of a 1024 pixel wide screen
// (the note above is its tip).
QString KanjiCodePageShortNote();

} // namespace orvik
