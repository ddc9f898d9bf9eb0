#pragma once
// Labels and the inputs they name: a label whose caption has a mnemonic gets
// its input as buddy, so that Alt and the letter move the focus there and a
// screen reader names the input by the label; a button beside a labelled
// input is named for what it does with it.

#include <QString>

class QAbstractButton;
class QFormLayout;
class QLabel;
class QWidget;

namespace controls {

// A caption as the screen shows it: the mnemonic markers dropped, "&&" as
// one "&", and a closing colon left off.
QString ShownCaption(const QString &caption);

// The first input of a form row's field: the field itself when it takes the
// focus, else the first of its controls that does.
QWidget *FirstInput(QWidget *field);

// Gives the label of every row of the form its row's first input as buddy.
void BuddyFormLabels(QFormLayout *form);

// Names a pick-up button for the input its label names: "Pick Group".
void NamePickUpButton(QAbstractButton *button, const QLabel *label);
// Names every pick-up button ("...") that stands in one row with a labelled
// input under root, after the label's caption; called again when the
// captions change.
void NamePickUpButtons(QWidget *root);
// Names every input under root that stands in a row of its own beside its
// label (an edit with its buttons) after the label's caption: a screen reader
// finds a label only beside its input; called again when the captions change.
void NameRowInputs(QWidget *root);

// Gives every label under root whose caption has a mnemonic and no buddy the
// input that follows it in its layout: the next one in a row or column of
// boxes, the one to its right (else below it) in a grid.
void BuddyLayoutLabels(QWidget *root);

// Moves every underlined letter under root (of a label, a button, a tab or a
// group's title) that is one of taken (lower-case letters: the menu bar's)
// to another letter of its caption: one that is not taken and, where the
// caption has one, that no other control under root underlines; a caption
// with no such letter underlines none. Alt and a letter of taken then reach
// the menu from the window; the window's other letters stay as they were.
void AvoidMnemonicLetters(QWidget *root, const QString &taken);

// Gives every input under root the name a screen reader reads. A reader takes
// an input's name from its accessible name or from a label beside it (one
// with the same parent) whose buddy it is; a combo box's name is its current
// item, so that a combo is named only by such a label. An input whose buddy
// label stands elsewhere is named after that label; a combo given an
// accessible name, or labelled from elsewhere, gets a hidden label beside it
// with that name. Called once the window's controls are built.
void NameInputsForReader(QWidget *root);

} // namespace controls
