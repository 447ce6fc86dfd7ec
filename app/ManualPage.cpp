/*
 * Turns roff source into HTML line by line and shows it in a dialog. manualPageHtml sends a text
 * line through inlineHtml, which resolves the escapes, and hands a line starting with a dot to
 * ManualWriter as a request. The writer carries state from line to line (block open, indentation,
 * filled or not, tag expected), so lines must reach it in page order and html() must come last.
 * The font, by contrast, lasts only for one inlineHtml call.
 */
#include "ManualPage.h"

#include "InfoPlist.h"

#include <QDialog>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Wide enough for the manual's 80-column option lines at the usual font sizes.
constexpr QSize kManualWindowSize(760, 640);

// The characters \(xx the manual page uses, and their common kin.
QString namedCharacter(QStringView name)
{
    static const struct {
        const char* name;
        const char* text;
    } characters[] = {{"mu", "×"}, {"em", "—"},  {"en", "–"}, {"'e", "é"}, {"`e", "è"}, {"co", "©"},
                      {"aq", "'"}, {"dq", "\""}, {"lq", "“"}, {"rq", "”"}, {"bu", "•"}, {"de", "°"}};
    for (const auto& character : characters)
        if (name == QLatin1String(character.name))
            return QString::fromUtf8(character.text);
    return QString();
}

// R and any other letter yield no tag, so callers write closing and opening tags without testing
// the font first.
QString fontTag(QChar font, bool opening)
{
    if (font == QLatin1Char('B'))
        return opening ? QStringLiteral("<b>") : QStringLiteral("</b>");
    if (font == QLatin1Char('I'))
        return opening ? QStringLiteral("<i>") : QStringLiteral("</i>");
    return QString();
}

// One line of text with its escapes, starting in font (R, B or I); every tag it opens is closed at
// its end.
QString inlineHtml(QStringView text, QChar font = QLatin1Char('R'))
{
    QString html = fontTag(font, true);
    // The font that \fP returns to: in "\fBa\fP b" it is R when \fP is read, so b comes out plain.
    QChar previous = font;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to escape and is written as it stands.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            html += QString(c).toHtmlEscaped();
            continue;
        }
        const QChar next = text[++i];
        if (next == QLatin1Char('f') && i + 1 < text.size()) {
            // Reads previous before it is overwritten below, so a second \fP in a row goes back
            // again. The old font's tag is closed before the new one opens; font tags therefore
            // never nest.
            const QChar wanted = text[++i] == QLatin1Char('P') ? previous : text[i];
            html += fontTag(font, false);
            previous = font;
            font = wanted;
            html += fontTag(font, true);
        } else if (next == QLatin1Char('(') && i + 2 < text.size()) {
            // i stands on the parenthesis, so the name is at i + 1 and i + 2; the loop's own step
            // then moves past it.
            html += namedCharacter(text.mid(i + 1, 2)).toHtmlEscaped();
            i += 2;
        } else if (next == QLatin1Char('e')) {
            html += QLatin1Char('\\');
        } else if (next != QLatin1Char('&')) {
            // Other escapes stand for their own character, so \- gives a hyphen, while \& writes
            // nothing.
            html += QString(next).toHtmlEscaped();
        }
    }
    return html + fontTag(font, false);
}

// The arguments of a request: words, or quoted strings that may hold spaces.
QStringList requestArguments(QStringView text)
{
    QStringList arguments;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == QLatin1Char(' '))
            ++i;
        if (i == text.size())
            break;
        // For the text "a b" c with its quotes, start is 1 and end is 4, giving a b; i resumes at
        // 5 and the next round finds c.
        const bool quoted = text[i] == QLatin1Char('"');
        const qsizetype start = quoted ? i + 1 : i;
        qsizetype end = start;
        while (end < text.size() && text[end] != (quoted ? QLatin1Char('"') : QLatin1Char(' ')))
            ++end;
        arguments << text.mid(start, end - start).toString();
        // Steps over the closing quote or the space. An unclosed quote runs to the end of the
        // text, and i then lies past it, which ends the loop.
        i = end + 1;
    }
    return arguments;
}

// The font macros: .B and .I set their whole text in one font, the others alternate two fonts from
// argument to argument without spaces between them.
QString fontMacroHtml(const QString& macro, QStringView rest)
{
    if (macro.size() == 1)
        return inlineHtml(requestArguments(rest).join(QLatin1Char(' ')), macro[0]);
    QString html;
    const QStringList arguments = requestArguments(rest);
    // The macro's letters are the fonts: BR with the arguments quillmark and (1) gives
    // <b>quillmark</b>(1), and a third argument would be bold again.
    for (qsizetype i = 0; i < arguments.size(); ++i)
        html += inlineHtml(arguments[i], macro[i % 2]);
    return html;
}

bool isFontMacro(const QString& macro)
{
    static const QStringList macros{QStringLiteral("B"),  QStringLiteral("I"),  QStringLiteral("BR"),
                                    QStringLiteral("RB"), QStringLiteral("BI"), QStringLiteral("IB"),
                                    QStringLiteral("IR"), QStringLiteral("RI")};
    return macros.contains(macro);
}

// Builds the HTML block by block: a paragraph is open from its first line to the next request that
// breaks it.
class ManualWriter {
public:
    // Takes html already escaped, since it is inserted unchanged. It opens a block when none is
    // open, so requests that end a paragraph need only close it.
    void text(const QString& html)
    {
        // This text is the tag of a tagged paragraph. It gets a paragraph of its own at the
        // current indentation, and the block opened after it takes the following lines: with
        // m_indent 0 the tag stands at 0 pixels and its text at 32.
        if (m_termNext) {
            m_termNext = false;
            close();
            m_html += QStringLiteral("<p style=\"margin-left:%1px; margin-bottom:0\">").arg(m_indent) + html
                + QStringLiteral("</p>");
            open(m_indent + kTagIndent);
            return;
        }
        if (!m_open)
            open(m_indent);
        // Source lines flow together with spaces in a filled paragraph but keep their line ends
        // inside <pre>.
        m_html += html + (m_filled ? QStringLiteral(" ") : QStringLiteral("\n"));
    }
    void request(const QString& macro, QStringView rest)
    {
        if (macro == QLatin1String("TH")) {
            close();
            m_html += QStringLiteral("<h1>") + inlineHtml(requestArguments(rest).value(0)) + QStringLiteral("</h1>");
        } else if (macro == QLatin1String("SH") || macro == QLatin1String("SS")) {
            close();
            m_indent = 0;
            const QString level = macro == QLatin1String("SH") ? QStringLiteral("h2") : QStringLiteral("h3");
            m_html += QLatin1Char('<') + level + QLatin1Char('>')
                + inlineHtml(requestArguments(rest).join(QLatin1Char(' '))) + QStringLiteral("</") + level
                + QLatin1Char('>');
        } else if (macro == QLatin1String("PP") || macro == QLatin1String("LP") || macro == QLatin1String("P")) {
            // The next text opens a new paragraph at m_indent, which also ends the deeper
            // indentation of a tagged paragraph's text.
            close();
        } else if (macro == QLatin1String("TP")) {
            m_termNext = true;
        } else if (macro == QLatin1String("IP")) {
            // The tag is the request's own first argument instead of the next line, so it is
            // passed to text() at once; without an argument the tag is empty.
            m_termNext = true;
            text(inlineHtml(requestArguments(rest).value(0)));
        } else if (macro == QLatin1String("br")) {
            m_html += m_open ? QStringLiteral("<br>") : QString();
        } else if (macro == QLatin1String("RS") || macro == QLatin1String("RE")) {
            close();
            // Moves one step in or out, and a surplus RE stops at 0.
            m_indent = std::max(0, m_indent + (macro == QLatin1String("RS") ? kTagIndent : -kTagIndent));
        } else if (macro == QLatin1String("nf") || macro == QLatin1String("fi")) {
            // Must come before m_filled changes, because close() picks </p> or </pre> by it and
            // would otherwise end the block with the wrong tag.
            close();
            m_filled = macro == QLatin1String("fi");
        } else if (isFontMacro(macro)) {
            text(fontMacroHtml(macro, rest));
        }
    }
    QString html()
    {
        close();
        return QStringLiteral("<html><body>") + m_html + QStringLiteral("</body></html>");
    }

private:
    // How far a tagged paragraph's text stands in from its tag, in pixels.
    static constexpr int kTagIndent = 32;

    void open(int indent)
    {
        m_html += m_filled ? QStringLiteral("<p style=\"margin-left:%1px; margin-top:0\">").arg(indent)
                           : QStringLiteral("<pre style=\"margin-left:%1px\">").arg(indent);
        m_open = true;
    }
    void close()
    {
        if (m_open)
            m_html += m_filled ? QStringLiteral("</p>") : QStringLiteral("</pre>");
        m_open = false;
    }

    // While m_open is true, m_html ends inside a <p> or <pre> that m_filled identifies.
    QString m_html;
    int m_indent = 0;
    bool m_open = false;
    bool m_filled = true;
    bool m_termNext = false;
};
} // namespace

QString manualPageHtml(const QString& roff)
{
    ManualWriter writer;
    for (const QString& line : roff.split(QLatin1Char('\n'))) {
        // Comment lines of the roff source, in both spellings, add nothing to the page.
        if (line.startsWith(QLatin1String(".\\\"")) || line.startsWith(QLatin1String("'\\\"")))
            continue;
        if (!line.startsWith(QLatin1Char('.'))) {
            if (!line.trimmed().isEmpty())
                writer.text(inlineHtml(line));
            continue;
        }
        const QStringView request = QStringView(line).mid(1);
        const qsizetype space = request.indexOf(QLatin1Char(' '));
        const QString macro = (space < 0 ? request : request.left(space)).toString();
        writer.request(macro, space < 0 ? QStringView() : request.mid(space + 1));
    }
    return writer.html();
}

QString manualPageText()
{
    QFile page(QStringLiteral(":/manual/quillmark.1"));
    if (!page.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(page.readAll());
}

void showManualWindow(QWidget* parent)
{
    // The object name is the only link to a window already open, so it must match the name set
    // below. parent must not be null.
    if (auto* open = parent->findChild<QDialog*>(QStringLiteral("manualWindow"), Qt::FindDirectChildrenOnly)) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new QDialog(parent);
    window->setObjectName(QStringLiteral("manualWindow"));
    // Closing deletes the dialog, so the lookup above finds none and the next call builds a new
    // one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(infoPlist("Quillmark Manual"));
    auto* layout = new QVBoxLayout(window);
    auto* browser = new QTextBrowser(window);
    browser->setOpenExternalLinks(true);
    browser->setHtml(manualPageHtml(manualPageText()));
    layout->addWidget(browser);
    window->resize(kManualWindowSize);
    window->show();
}
