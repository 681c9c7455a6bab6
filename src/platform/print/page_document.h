// The page document every report draws into (the stand-in for the page
// control of the preview window). A report sets the paper, starts the
// document, writes texts and tables page by page and ends it; the pages
// are kept as drawing operations in twips (1440 to the inch), laid out with
// font metrics that do not depend on any screen, and the renderer draws
// them onto the preview, a printer or a PDF file.
//
// Coordinates (CurrentX, CurrentY, margins, the recorded operations) are
// measured from the top left of the printable area, which lies
// printableOffset() inside the paper on every side, as on a laser printer.
#pragma once

#include "platform/print/page_store.h"
#include "platform/print/paper.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;

namespace print {

namespace detail {
class Metrics;
}

enum AlignCodes { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerPoint = 20.0;

struct PageFont {
    QString name;      // as the report named it ("ＭＳ ゴシック")
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool operator==(const PageFont&) const = default;
};

// Rows of a table given cell by cell. A cell's text is drawn as it stands:
// a "|" or ";" in it is a character like any other, and only a carriage
// return breaks its line. What comes from the data or a calculation goes
// into a table so, never joined into the "|;" row text.
class TableRows {
public:
    TableRows() = default;
    // One row.
    TableRows(const QStringList& cells) { addRow(cells); }
    TableRows(std::initializer_list<QString> cells) { addRow(QStringList(cells)); }
    TableRows& addRow(const QStringList& cells)
    {
        rows_.push_back(cells);
        return *this;
    }
    size_t count() const { return rows_.size(); }
    const QStringList& row(size_t index) const { return rows_[index]; }

private:
    std::vector<QStringList> rows_;
};

// What a document calls at each new page (pastAgeOnly) and before it goes
// to a printer or into a file: the data layer there gives up the reads it
// holds, so that no other computer's save waits while pages are drawn,
// printed or written. Set once by the program (none: nothing is called).
void setReadRelease(void (*release)(bool pastAgeOnly));
void releaseReads(bool pastAgeOnly);

class PageDocument : public QObject {
    Q_OBJECT
public:
    explicit PageDocument(QObject* parent = nullptr);
    ~PageDocument() override;

    // Output settings.
    bool Preview() const { return preview_; }
    void setPreview(bool v) { preview_ = v; }
    int PaperSize() const { return paperSize_; }
    void setPaperSize(int code);
    int Orientation() const { return orientation_; }
    void setOrientation(int code);
    // Size and orientation of a paper at once.
    void setPaper(const Paper& paper)
    {
        setPaperSize(paper.size());
        setOrientation(paper.orientation());
    }
    // The paper of the current settings, in twips, orientation applied.
    double PageWidth() const;
    double PageHeight() const;
    static double printableOffset() { return 240; }
    // Paper in millimetres (portrait) of a code; A4 for an unknown code.
    static QSizeF paperMillimetres(int code);

    // Layout settings, in twips.
    double MarginLeft() const { return marginLeft_; }
    void setMarginLeft(double v) { marginLeft_ = v; }
    double MarginTop() const { return marginTop_; }
    void setMarginTop(double v) { marginTop_ = v; }
    double MarginRight() const { return marginRight_; }
    void setMarginRight(double v) { marginRight_ = v; }
    double MarginBottom() const { return marginBottom_; }
    void setMarginBottom(double v) { marginBottom_ = v; }
    double IndentLeft() const { return indentLeft_; }
    void setIndentLeft(double v) { indentLeft_ = v; }
    double IndentRight() const { return indentRight_; }
    void setIndentRight(double v) { indentRight_ = v; }
    double IndentFirst() const { return indentFirst_; }
    void setIndentFirst(double v) { indentFirst_ = v; }
    double IndentTab() const { return indentTab_; }
    void setIndentTab(double v) { indentTab_ = v; }
    double SpaceBefore() const { return spaceBefore_; }
    void setSpaceBefore(double v) { spaceBefore_ = v; }
    double SpaceAfter() const { return spaceAfter_; }
    void setSpaceAfter(double v) { spaceAfter_ = v; }
    int LineSpacing() const { return lineSpacing_; }  // percent of a single line
    void setLineSpacing(int v) { lineSpacing_ = v > 0 ? v : 100; }

    // Font and text.
    QString FontName() const { return font_.name; }
    void setFontName(const QString& v) { font_.name = v; }
    double FontSize() const { return font_.size; }
    void setFontSize(double v) { font_.size = v > 0 ? v : font_.size; }
    bool FontBold() const { return font_.bold; }
    void setFontBold(bool v) { font_.bold = v; }
    bool FontItalic() const { return font_.italic; }
    void setFontItalic(bool v) { font_.italic = v; }
    bool FontUnderline() const { return font_.underline; }
    void setFontUnderline(bool v) { font_.underline = v; }
    bool FontStrikethru() const { return font_.strikeout; }
    void setFontStrikethru(bool v) { font_.strikeout = v; }
    int TextAlign() const { return textAlign_; }  // 0 left, 1 centre, 2 right
    void setTextAlign(int v) { textAlign_ = v; }
    long TextColor() const { return textColor_; }  // a Basic colour, &HBBGGRR
    void setTextColor(long v) { textColor_ = v; }

    // Tables.
    int TableBorder() const { return tableBorder_; }
    void setTableBorder(int v) { tableBorder_ = v; }
    QString TableSep() const { return tableSep_; }  // cell and row separators, "|;"
    void setTableSep(const QString& v);

    // Lines and boxes.
    double X1() const { return x1_; }
    void setX1(double v) { x1_ = v; }
    double Y1() const { return y1_; }
    void setY1(double v) { y1_ = v; }
    double X2() const { return x2_; }
    void setX2(double v) { x2_ = v; }
    double Y2() const { return y2_; }
    void setY2(double v) { y2_ = v; }
    double PenWidth() const { return penWidth_; }
    void setPenWidth(double v) { penWidth_ = v; }
    int PenStyle() const { return penStyle_; }
    void setPenStyle(int v) { penStyle_ = v; }
    long PenColor() const { return penColor_; }
    void setPenColor(long v) { penColor_ = v; }
    int BrushStyle() const { return brushStyle_; }  // 0 solid, 1 transparent
    void setBrushStyle(int v) { brushStyle_ = v; }
    long BrushColor() const { return brushColor_; }
    void setBrushColor(long v) { brushColor_ = v; }

    // The position of the next text: CurrentX the left of the next
    // left-aligned run, CurrentY the top of the next line.
    double CurrentX() const;
    void setCurrentX(double v);
    double CurrentY() const;
    void setCurrentY(double v);

    // The document's name: the title of a PDF written from it and the name
    // of its print job (the report's caption).
    QString DocName() const { return docName_; }
    void setDocName(const QString& name) { docName_ = name; }

    // The document.
    void StartDoc();
    // Ends the document; with Preview off the pages go to the printer, and
    // false says they could not (no printer, or it refused the job).
    bool EndDoc();
    // Drops the document begun or ended: no pages are left.
    void KillDoc();
    void NewPage();
    bool isDocOpen() const { return open_; }

    // Writes a text at the current position in the current font and
    // alignment. Texts continue one line until a carriage return (Chr(13),
    // or CR LF) ends it, so a left and a right aligned text can share a
    // line; a left-aligned text longer than the line wraps between the
    // indents. A line that does not fit above the bottom margin begins a
    // new page.
    void Text(const QString& text);
    void setText(const QString& text) { Text(text); }

    // Draws a table under the current position. `format` gives per column
    // an alignment mark ("<" left, "^" centre, ">" right), an optional "+"
    // and the width in twips; `header` and `body` are cells split by "|",
    // rows ended by ";", a carriage return breaking a line inside a cell
    // (the fixed texts of a report), or rows given by their cells.
    // The shades are Basic colours, 0 for none. With `append` the body
    // goes on as further rows of the table above, without its header. A row
    // that would run past the bottom margin begins a new page, where the
    // header of the table is drawn again. The table is placed by TextAlign
    // between the margins and indents.
    // A header row's cells stand centred between its top and bottom. A line
    // wider than its cell less the cell's padding is drawn in a smaller size
    // that fits, down to 6 points; one that does not fit even so wraps.
    void AddTable(const QString& format, const QString& header, const QString& body, long headerShade = 0,
                  long bodyShade = 0, bool append = false);
    void AddTable(const QString& format, const QString& header, const TableRows& body, long headerShade = 0,
                  long bodyShade = 0, bool append = false);
    void AddTable(const QString& format, const TableRows& header, const TableRows& body, long headerShade = 0,
                  long bodyShade = 0, bool append = false);

    // A line or box in the current pen (and brush), twips.
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawLine() { DrawLine(x1_, y1_, x2_, y2_); }
    void DrawRectangle(double x1, double y1, double x2, double y2);
    void DrawRectangle() { DrawRectangle(x1_, y1_, x2_, y2_); }

    // Measures in the current font, twips: the widest line and the height
    // of all lines of the text.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    // Pages and preview.
    int PageCount() const { return int(pages_.size()); }
    int PreviewPage() const { return previewPage_; }
    void setPreviewPage(int page);  // kept within 1 .. PageCount (0 with no pages)
    int Zoom() const { return zoom_; }
    void setZoom(int percent);  // kept within 10 .. 400
    // Sends the whole document to the program's printer (see printer.h).
    bool PrintDoc();

    // A member by its name, for the settings that a report or the reset
    // procedure sets by name. Names that the document only keeps (Copies,
    // Duplex, Header ...) are stored; an unknown name returns false.
    bool setByName(const QString& name, const QVariant& value);
    QVariant byName(const QString& name) const;

    // The recorded document. Page indexes here are 0-based.
    // A page's operations in drawing order, as the renderer draws them.
    std::vector<PageOp> pageOps(int index) const;
    const std::vector<PageFont>& fonts() const { return fonts_; }
    // The paper of the document as started (twips, orientation applied).
    double docPageWidth() const { return docWidth_; }
    double docPageHeight() const { return docHeight_; }
    int docPaperSize() const { return docPaper_; }
    int docOrientation() const { return docOrientation_; }
    // Memory held by the pages, in bytes (operations, texts and styles).
    size_t approximateBytes() const;

    // The texts of a page in drawing order, for tests and searches.
    QStringList pageTexts(int index) const;

    // Output (renderer in page_render.cpp). A PDF file goes through the
    // system's calls, so that a write or close that fails is known (Qt's
    // PDF engine tells none): false, with the system's code in *error, when
    // the file is not whole; *error 0 when there were no pages to write.
    bool writePdf(const QString& path, int* error = nullptr) const;
    // The same into the open file of a descriptor, which it closes.
    bool writePdf(int fd, int* error = nullptr) const;
    bool print(QPrinter& printer) const;
    void renderPage(int index, QPainter& painter) const;  // painter in paper twips

signals:
    void changed();  // pages, preview page or zoom changed

private:
    struct Segment {
        QString text;
        quint16 font;
        QRgb color;
        int align;
        double width;
        double x;  // NaN: after the text before it
    };
    // The line being laid out: the texts written since the last break, the
    // CurrentX set for the next one, whether the line opens a paragraph
    // (space before, the first line's indent) and its top on the current
    // page. Text lines and table rows move it down alike.
    struct Line {
        std::vector<Segment> runs;
        std::optional<double> nextX;
        bool paragraphStart = true;
        double top = 0;

        // Where the next left-aligned text starts; `start` is where the line does.
        double currentX(double start) const;
        bool allLeft() const;
        // The runs placed by their alignment between left and right, in one line.
        std::vector<Segment> placed(double start, double left, double right) const;
        // The runs drawn: the next line follows, after a paragraph's space.
        void end(bool paragraphEnd, double spaceAfter);
    };
    struct Column {
        int align;
        double width;
    };
    struct ParsedFormat {
        QString text;
        std::vector<Column> columns;
    };
    // Rows of cells as views into the table text or the cells of the call,
    // in one flat list: row r is cells[starts[r]] .. cells[starts[r + 1] - 1].
    struct RowViews {
        std::vector<QStringView> cells;
        std::vector<size_t> starts;
        size_t count() const { return starts.empty() ? 0 : starts.size() - 1; }
    };
    struct CellLine {
        QStringView text;
        double width;
        quint16 font;  // the table's, or a smaller one the line fits in
    };
    // The lines of one table row's cells, column after column: column c's
    // are lines[first[c]] .. lines[first[c + 1] - 1].
    struct RowLines {
        std::vector<CellLine> lines;
        std::vector<size_t> first;
        size_t most = 1;  // the most lines a cell of the row has, at least one
    };
    struct HeaderMemo {
        std::vector<Column> columns;
        QString text;     // repeated on a new page; its rows are parsed then
        TableRows cells;  // or the header given by its cells
        double x;
        quint16 font;
        int border;
        QRgb shade;
    };
    struct BlockRow {
        double top, bottom;
        bool header;
    };

    void ensureOpen();
    void beginPage();
    detail::StoredPage& current() { return pages_.back(); }
    // Adds an operation to the current page; for a line, the place of its end.
    size_t addOp(const PageOp& op, QStringView text = {});
    quint16 fontId(const PageFont& f);
    double lineLeft() const;
    double lineRight() const;
    double bottomLimit() const;
    bool pageHasContent() const;
    // Whether a line of that height at that top runs past the bottom margin
    // of a page that holds something already.
    bool overflows(double top, double height) const;
    void finishLine(bool paragraphEnd);
    void endEmptyLine();
    void wrapLine(double start, double left, double right);
    void emitVisualLine(const std::vector<Segment>& segs, bool first);
    const std::vector<Column>& parseFormat(const QString& format);
    void parseRows(QStringView text, RowViews& rows) const;
    static void viewRows(const TableRows& table, RowViews& rows);
    void headerRows(const HeaderMemo& memo, RowViews& rows) const;
    void addTable(const QString& format, const QString* headerText, const TableRows* headerCells,
                  const QString* bodyText, const TableRows* bodyCells, long headerShade, long bodyShade, bool append);
    void cellLines(QStringView cell, quint16 font, double width, std::vector<CellLine>& out);
    std::optional<quint16> fittingFont(QStringView line, quint16 font, double room);
    void drawRows(const std::vector<Column>& cols, const RowViews& rows, bool header, double x, quint16 font,
                  int border, QRgb shade, std::vector<BlockRow>& block, const std::optional<HeaderMemo>& repeat);
    void measureRow(const std::vector<Column>& cols, const RowViews& rows, size_t r, quint16 font, RowLines& row);
    void repeatHeader(const HeaderMemo& memo);
    void drawRow(const std::vector<Column>& cols, const RowLines& row, bool header, double x, quint16 font, QRgb shade,
                 double top, double rowH, double padY);
    void closeBlock(const std::vector<Column>& cols, double x, int border, std::vector<BlockRow>& block);
    void ruleColumns(const std::vector<double>& xs, double top, double bottom);
    void hLine(double x1, double x2, double y);
    size_t addLine(double x1, double y1, double x2, double y2);
    QRgb penRgb() const;

    // settings
    bool preview_ = false;
    int paperSize_ = PaperA4;
    int orientation_ = Portrait;
    double marginLeft_ = 0, marginTop_ = 1008, marginRight_ = 0, marginBottom_ = 0;
    double indentLeft_ = 0, indentRight_ = 0, indentFirst_ = 0, indentTab_ = 0;
    double spaceBefore_ = 20, spaceAfter_ = 20;
    int lineSpacing_ = 100;
    PageFont font_{QStringLiteral("ＭＳ ゴシック"), 10};
    int textAlign_ = AlignLeft;
    long textColor_ = 0;
    int tableBorder_ = 0;
    QString tableSep_ = QStringLiteral("|;");
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    double penWidth_ = 10;
    int penStyle_ = 0;
    long penColor_ = 0;
    int brushStyle_ = 0;
    long brushColor_ = 0;
    int previewPage_ = 0;
    int zoom_ = 100;
    QString docName_;
    QVariantMap kept_;

    // document
    bool open_ = false;
    int docPaper_ = PaperA4;
    int docOrientation_ = Portrait;
    double docWidth_ = 0, docHeight_ = 0;
    std::vector<detail::StoredPage> pages_;
    detail::OpStyles styles_;
    std::vector<PageFont> fonts_;
    std::vector<const detail::Metrics*> metrics_;
    const detail::Metrics& metrics(quint16 id) const { return *metrics_[id]; }
    Line line_;
    ParsedFormat lastFormat_;
    // Reused from body row to body row: the parsed rows and their cell lines.
    RowViews bodyRows_;
    RowLines bodyLines_;
    std::optional<HeaderMemo> header_;
    // The smaller sizes of a font that lines have been shrunk to: by the
    // font and the size in half points.
    QHash<quint32, quint16> smallerFonts_;
    // vertical rules of the last table block, to lengthen rather than repeat
    struct OpenRule {
        double x;
        size_t end;  // the place of its y2 on the page
        float penWidth;
        QRgb color;
    };
    int rulesPage_ = -1;
    double rulesBottom_ = 0;
    std::vector<OpenRule> rules_;
    std::vector<OpenRule> nextRules_;
    std::vector<double> edges_, ruleXs_;
    std::vector<BlockRow> tableBlock_;
    int lastHPage_ = -1;
    double lastHY_ = 0, lastHX1_ = 0, lastHX2_ = 0;
};

// A Basic colour (&HBBGGRR) as an opaque QRgb.
QRgb basicColor(long bgr);

// The smallest size, in points, a line too wide for its room is drawn in.
inline constexpr double kSmallestPoints = 6;

// A stored value printed on a line of its own (a seal, a letter's address,
// a page head), where Text would end the line at a break: each line break
// in it (CR LF, CR or LF) shows as one blank, as a tab does
// (text::oneLine, the rule of the files for other programs too).
QString oneLine(const QString& stored);

}  // namespace print
