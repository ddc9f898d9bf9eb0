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

} // namespace controls
