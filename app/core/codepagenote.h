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
// The word that names the code page setting where the program's code page
// is a double-byte one and the open job's register takes no kanji (a
// classic European job opened under 932: its Ö and Ä show and import
// wrong); empty otherwise.
QString SingleByteJobCodePageNote();
// Whether the open job's register holds only the kanji of the job's own
// kanji table (the Kanji Character Map).
bool JobHoldsKanjiOfItsTable();

} // namespace orvik
