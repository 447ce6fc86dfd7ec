// Help ▸ Manual: the manual page, compiled into the program so that it opens alike from a build tree
// and from an installed package, rendered as HTML in a window of its own. Main thread, except
// manualPageHtml.
#pragma once

#include <QString>

class QWidget;

// Renders a manual page written in the man macros (.TH, .SH, .SS, .PP, .LP, .P, .TP, .IP, .br, .RS,
// .RE, .nf, .fi and the font macros .B, .I, .BR, .RB, .BI, .IB, .IR, .RI) with the escapes \-, \e,
// \&, \fB, \fI, \fR, \fP and the characters \(xx, as HTML: headings, paragraphs, indented tagged
// paragraphs, bold and italic. An unknown request is dropped; text is never lost. Any thread.
QString manualPageHtml(const QString& roff);
// The manual page of quillmark(1) that the program carries; empty when it is missing.
QString manualPageText();
// Opens the window that shows the manual page over parent (object name "manualWindow"), or raises
// the one that is open.
void showManualWindow(QWidget* parent);
