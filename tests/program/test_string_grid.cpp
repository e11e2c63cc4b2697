/*
 * Drives a TStringGrid through real Qt events. It checks how the in-place editor reports edits,
 * how an OnKeyPress filter rewrites or drops characters, how an exception from an edit handler is
 * shown, and how hit testing, mouse events, selection and owner drawing behave. The fixture builds
 * a grid of 4 columns and 3 rows with 16×14 cells and grid lines, so cells step 17 pixels across
 * and 15 down; the later coordinate tests rely on those pitches. Every OnSetEditText call is
 * appended in order to edits_ and compared against expected (column, row, text) sequences.
 */
#include "program_fixture.h"
#include "toolkit/StringGrid.h"

#include <QEnterEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// One OnSetEditText report: column, row and the editor's whole text. The defaulted == lets whole
// vectors of these be compared at once.
struct EditEvent {
    int col;
    int row;
    std::string value;
    bool operator==(const EditEvent &) const = default;
};

void PrintTo(const EditEvent &event, std::ostream *out)
{
    *out << "(" << event.col << "," << event.row << ",\"" << event.value << "\")";
}

class StringGridTest : public testing::Test
{
protected:
    void SetUp() override
    {
        grid_ = new TStringGrid(nullptr, 4, 3);
        grid_->SetDefaultColWidth(16);
        grid_->SetDefaultRowHeight(14);
        grid_->SetGridLines(true);
        grid_->SetEditing(true);
        grid_->FitToCells();
        // Replaces no earlier handler; tests that need extra behaviour assign their own and must
        // push to edits_ themselves.
        grid_->OnSetEditText = [this](TObject *, int col, int row, const std::string &value) {
            edits_.push_back({col, row, value});
        };
        // The grid is shown so it can take focus, receive key events and paint.
        grid_->show();
    }
    void TearDown() override { delete grid_; }

    // Types text as the user would: the first key reaches the grid, which opens the editor;
    // the following keys reach the open editor.
    void type(const std::string &text) { type_into_grid(grid_, text); }
    // Return goes to the open editor to commit and close it, and processEvents lets work queued by
    // the close finish before the test checks. The ASSERT stops the test when no editor is open.
    void close_editor()
    {
        ASSERT_NE(grid_->InplaceEditor(), nullptr);
        send_key(grid_->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
        QCoreApplication::processEvents();
    }

    TStringGrid *grid_ = nullptr;
    std::vector<EditEvent> edits_;
};

TEST_F(StringGridTest, EveryKeystrokeReportsTheWholeTextAndCloseReportsOnceMore)
{
    // setCurrentCell takes the row first, in Qt order, while edit events and Cell take the column
    // first, so row 2, column 1 is reported as {1, 2}.
    grid_->setCurrentCell(2, 1);
    type("123");
    ASSERT_NE(grid_->InplaceEditor(), nullptr);
    // Each keystroke reports the whole text: three events for "123", a fourth with "12" after the
    // backspace, and a fifth repeating "12" when the editor closes.
    EXPECT_EQ(edits_, (std::vector<EditEvent>{{1, 2, "1"}, {1, 2, "12"}, {1, 2, "123"}}));
    EXPECT_EQ(grid_->Cell(1, 2), "123");
    send_key(grid_->InplaceEditor(), Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(edits_.back(), (EditEvent{1, 2, "12"}));
    close_editor();
    EXPECT_EQ(grid_->InplaceEditor(), nullptr);
    ASSERT_EQ(edits_.size(), 5u);
    EXPECT_EQ(edits_.back(), (EditEvent{1, 2, "12"}));
    EXPECT_EQ(grid_->Cell(1, 2), "12");
}

TEST_F(StringGridTest, CellsSetByCodeRaiseNoEditEvent)
{
    grid_->SetCell(0, 0, "AB");
    grid_->SetCell(3, 2, "7");
    EXPECT_EQ(grid_->Cell(0, 0), "AB");
    EXPECT_EQ(grid_->Cell(3, 2), "7");
    EXPECT_TRUE(edits_.empty());
}

TEST_F(StringGridTest, KeyFilterReplacesAndDiscardsEveryKey)
{
    std::string seen;
    // The filter upper-cases a–f by clearing bit 0x20, keeps 0–9 and A–F, and sets any other key
    // to 0 to discard it. seen records every key before it is changed.
    grid_->OnKeyPress = [&](TObject *, char &key) {
        seen += key;
        if (key >= 'a' && key <= 'f')
            key = static_cast<char>(key & 0xDF);
        else if (!((key >= '0' && key <= '9') || (key >= 'A' && key <= 'F')))
            key = 0;
    };
    grid_->setCurrentCell(0, 0);
    // "g" is discarded before any editor opens, so the first accepted key, "a", is the one that
    // opens it.
    type("g");
    EXPECT_EQ(grid_->InplaceEditor(), nullptr);
    type("a");
    ASSERT_NE(grid_->InplaceEditor(), nullptr);
    // "-" and the backspace are not hex and are discarded, while "b" becomes "B", so the text ends
    // as "AB" with only two edit reports.
    type("-b\b");
    EXPECT_EQ(seen, "ga-b\b");
    EXPECT_EQ(grid_->InplaceEditor()->text(), QStringLiteral("AB"));
    EXPECT_EQ(edits_, (std::vector<EditEvent>{{0, 0, "A"}, {0, 0, "AB"}}));
}

// Text that is not one Latin-1 character, or that an input method commits, on a hex cell:
// every character passes the hex key filter, and a character beyond 8 bits never does.
struct TypedText {
    const char *title;
    // When true, "1" is typed first so the case starts with an open editor holding "1".
    bool editor_open;
    // When true, the text arrives as an input-method commit instead of a key event.
    bool input_method;
    QString text;
    const char *cell;
};

TEST_F(StringGridTest, EveryTextReachingTheEditorPassesTheKeyFilter)
{
    // Example: "b€" gives "B", because each character is filtered on its own and the euro sign is
    // dropped. Neither the commit "7" nor "é7" changes the cell.
    const TypedText cases[] = {
        {"euro key", false, false, QStringLiteral("\u20AC"), ""},
        {"euro key in the editor", true, false, QStringLiteral("\u20AC"), "1"},
        {"two letters", true, false, QStringLiteral("zz"), "1"},
        {"letter and euro", false, false, QStringLiteral("b\u20AC"), "B"},
        {"input method commit", false, true, QStringLiteral("7"), ""},
        {"input method commit in the editor", true, true, QStringLiteral("\u00E97"), "1"},
    };
    // Uses the main form's EDID grid filter, the hex filter these cases are about.
    grid_->OnKeyPress = [](TObject *sender, char &key) { main_form().EDIDGridKeyPress(sender, key); };
    for (const TypedText &typed : cases) {
        SCOPED_TRACE(typed.title);
        // Each pass clears the cell and reselects it, and closes any open editor at the end, so no
        // case sees text left by another.
        grid_->SetCell(0, 0, "");
        grid_->setCurrentCell(0, 0);
        if (typed.editor_open) {
            type("1");
            ASSERT_NE(grid_->InplaceEditor(), nullptr);
            EXPECT_FALSE(grid_->InplaceEditor()->testAttribute(Qt::WA_InputMethodEnabled));
        }
        // The text goes to the editor if one is open and otherwise to the grid, which is where a
        // real key would land.
        QWidget *target = grid_->InplaceEditor() ? static_cast<QWidget *>(grid_->InplaceEditor()) : grid_;
        if (typed.input_method) {
            QInputMethodEvent commit;
            commit.setCommitString(typed.text);
            QApplication::sendEvent(target, &commit);
        } else {
            send_key(target, Qt::Key_unknown, typed.text);
        }
        EXPECT_EQ(grid_->Cell(0, 0), typed.cell);
        if (grid_->InplaceEditor())
            close_editor();
    }
}

TEST_F(StringGridTest, ReturnClosesTheEditorWhateverTheKeyFilterDiscards)
{
    // This filter would set Return's character to 0 along with every other non-digit, yet the
    // editor still closes and commits "5".
    grid_->OnKeyPress = [](TObject *, char &key) {
        if (!(key >= '0' && key <= '9'))
            key = 0;
    };
    grid_->setCurrentCell(1, 1);
    type("5");
    close_editor();
    EXPECT_EQ(grid_->InplaceEditor(), nullptr);
    EXPECT_EQ(grid_->Cell(1, 1), "5");
}

TEST_F(StringGridTest, HandlerThatRewritesTheEditedCellUpdatesTheEditor)
{
    // Values of two or more characters are cut to their first character. Typing "Ab" reports "Ab",
    // the handler sets the cell to "A", and the editor follows. Typing "c" then reports "Ac" and
    // the editor returns to "A".
    grid_->OnSetEditText = [this](TObject *, int col, int row, const std::string &value) {
        edits_.push_back({col, row, value});
        if (value.size() >= 2)
            grid_->SetCell(col, row, value.substr(0, 1));
    };
    grid_->setCurrentCell(0, 3);
    type("Ab");
    ASSERT_NE(grid_->InplaceEditor(), nullptr);
    EXPECT_EQ(grid_->InplaceEditor()->text(), QStringLiteral("A"));
    EXPECT_EQ(grid_->Cell(3, 0), "A");
    type("c");
    EXPECT_EQ(edits_.back(), (EditEvent{3, 0, "Ac"}));
    EXPECT_EQ(grid_->InplaceEditor()->text(), QStringLiteral("A"));
}

TEST_F(StringGridTest, FailingEditHandlerShowsTheErrorBoxAndKeepsTheEditorOpen)
{
    // The seam collects the messages the grid would show in its error box, so the test can read
    // them.
    RecordingSeam seam;
    grid_->OnSetEditText = [](TObject *, int, int, const std::string &value) {
        if (value == "G1")
            throw std::runtime_error("'0xG1' is not a valid integer value");
    };
    grid_->setCurrentCell(1, 1);
    // The exception thrown once the text reaches "G1" is reported exactly once, while the editor
    // stays open and the cell keeps "G1".
    type("G1");
    QCoreApplication::processEvents();
    EXPECT_EQ(seam.errors, std::vector<std::string>{"'0xG1' is not a valid integer value"});
    ASSERT_NE(grid_->InplaceEditor(), nullptr);
    EXPECT_EQ(grid_->Cell(1, 1), "G1");
}

// The real error box, opened from inside the edit event, takes the focus from the
// editor; the editor must survive it and keep the typed text.
TEST_F(StringGridTest, RealErrorBoxFromAnEditHandlerLeavesTheEditorUsable)
{
    // The window is activated so the editor holds focus that the modal box can then take.
    grid_->activateWindow();
    grid_->OnSetEditText = [this](TObject *, int col, int row, const std::string &value) {
        edits_.push_back({col, row, value});
        if (value == "G1")
            throw std::runtime_error("'0xG1' is not a valid integer value");
    };
    int closed = 0;
    QTimer closer;
    // The timer polls every 20 ms for a modal widget and closes it. The real box runs its own loop
    // inside the typing call and would block the test; closed counts the boxes, exactly one
    // expected.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            box->close();
            ++closed;
        }
    });
    closer.start(20);
    grid_->setCurrentCell(0, 0);
    type("G1");
    closer.stop();
    EXPECT_EQ(closed, 1);
    ASSERT_NE(grid_->InplaceEditor(), nullptr);
    // Typing after the box shows the editor still holds "G1" and still accepts keys, giving "G12".
    type("2");
    EXPECT_EQ(edits_.back(), (EditEvent{0, 0, "G12"}));
}

TEST_F(StringGridTest, HitTestGivesMinusOneOffTheCells)
{
    // With pitches of 17 and 15, (56, 33) lands in column 3, row 2. x = 69 lies past the fourth
    // column, which ends at 68, and y = 46 lies past the third row, which ends at 45. Those points
    // and a negative x all give -1, -1.
    int col = 0;
    int row = 0;
    grid_->MouseToCell(0, 0, col, row);
    EXPECT_EQ(std::pair(col, row), std::pair(0, 0));
    grid_->MouseToCell(17 * 3 + 5, 15 * 2 + 3, col, row);
    EXPECT_EQ(std::pair(col, row), std::pair(3, 2));
    grid_->MouseToCell(17 * 4 + 1, 3, col, row);
    EXPECT_EQ(std::pair(col, row), std::pair(-1, -1));
    grid_->MouseToCell(3, 15 * 3 + 1, col, row);
    EXPECT_EQ(std::pair(col, row), std::pair(-1, -1));
    grid_->MouseToCell(-4, 3, col, row);
    EXPECT_EQ(std::pair(col, row), std::pair(-1, -1));
}

TEST_F(StringGridTest, MouseMoveEnterAndLeaveReachTheirHandlers)
{
    std::vector<std::string> events;
    grid_->OnMouseMove = [&](TObject *, Qt::KeyboardModifiers, int x, int y) {
        int col, row;
        grid_->MouseToCell(x, y, col, row);
        events.push_back("move " + std::to_string(col) + "," + std::to_string(row));
    };
    grid_->OnMouseEnter = [&](TObject *) { events.push_back("enter"); };
    grid_->OnMouseLeave = [&](TObject *) { events.push_back("leave"); };

    // (38, 19) lies in column 2 (x 34–50) and row 1 (y 15–29). Enter and Leave go to the grid, but
    // the move goes to the viewport, which receives the mouse events of a Qt scroll area.
    const QPointF at(17 * 2 + 4, 15 + 4);
    QEnterEvent enter(at, at, grid_->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid_, &enter);
    QMouseEvent move(QEvent::MouseMove, at, grid_->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid_->viewport(), &move);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid_, &leave);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "move 2,1", "leave"}));
}

TEST_F(StringGridTest, SelectionOutsideTheCellsShowsNoCellSelected)
{
    std::map<std::pair<int, int>, TGridDrawState> drawn;
    std::map<std::pair<int, int>, TRect> rects;
    // Default drawing is off and the handler only records each cell's state and rectangle; grab()
    // then paints every cell at once.
    grid_->SetDefaultDrawing(false);
    grid_->OnDrawCell = [&](TObject *, int col, int row, const TRect &rect, TGridDrawState state) {
        drawn[{col, row}] = state;
        rects[{col, row}] = rect;
    };
    // A selection wholly outside the 4×3 cells is kept as given but marks none of the 12 drawn
    // cells. The middle cell spans 16×14 from x = 17, so the grid line sits outside the rectangle.
    grid_->SetSelection({20, 20, 20, 20});
    EXPECT_EQ(grid_->Selection(), (TGridRect{20, 20, 20, 20}));
    grid_->grab();
    ASSERT_EQ(drawn.size(), 12u);
    for (const auto &[cell, state] : drawn)
        EXPECT_FALSE(state.selected) << cell.first << "," << cell.second;
    const TRect middle = rects[std::pair(1, 1)];
    EXPECT_EQ(middle.Right - middle.Left, 16);
    EXPECT_EQ(middle.Bottom - middle.Top, 14);
    EXPECT_EQ(middle.Left, 17);

    drawn.clear();
    // A selection that starts inside and runs past the edges marks every cell, while {1, 1, 2, 1}
    // marks exactly columns 1 to 2 of row 1.
    grid_->SetSelection({0, 0, 20, 20});
    grid_->grab();
    for (const auto &[cell, state] : drawn)
        EXPECT_TRUE(state.selected) << cell.first << "," << cell.second;

    drawn.clear();
    grid_->SetSelection({1, 1, 2, 1});
    grid_->grab();
    int selected = 0;
    for (const auto &[cell, state] : drawn)
        selected += state.selected;
    EXPECT_EQ(selected, 2);
    EXPECT_TRUE(drawn[std::pair(2, 1)].selected);
}

TEST_F(StringGridTest, OwnerDrawingPaintsWhatTheHandlerDraws)
{
    grid_->SetDefaultDrawing(false);
    grid_->SetSelection({20, 20, 20, 20});
    // Column 1 is painted green and the other columns navy. x = 25 falls in column 1 (17–32) and x
    // = 42 in column 2, giving the two expected colours.
    grid_->OnDrawCell = [this](TObject *, int col, int, const TRect &rect, TGridDrawState) {
        grid_->Canvas.BrushColor = col == 1 ? clGreen : clNavy;
        grid_->Canvas.FillRect(rect);
    };
    const QImage image = grid_->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(17 + 8, 7), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(34 + 8, 7), QColor(0, 0, 128));
}

TEST(FixedCells, HeadingCellsAreNotEditedOrClicked)
{
    // One fixed column and one fixed row. item takes the row first, so (0, 1) and (1, 0) are
    // heading cells and carry no flags. A selection over the whole grid skips the fixed corner but
    // includes (2, 2).
    TStringGrid grid(nullptr, 3, 3, 1, 1);
    grid.SetEditing(true);
    EXPECT_EQ(grid.item(0, 1)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(grid.item(1, 0)->flags(), Qt::NoItemFlags);
    EXPECT_TRUE(grid.item(1, 1)->flags() & Qt::ItemIsEditable);
    grid.SetSelection({0, 0, 20, 20});
    EXPECT_FALSE(grid.selectionModel()->isSelected(grid.model()->index(0, 0)));
    EXPECT_TRUE(grid.selectionModel()->isSelected(grid.model()->index(2, 2)));
}

} // namespace
