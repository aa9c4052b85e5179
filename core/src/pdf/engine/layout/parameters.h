#ifndef ZEPHANE_PDF_LAYOUT_PARAMETERS_H
#define ZEPHANE_PDF_LAYOUT_PARAMETERS_H

/* The numbers the reading of a page turns on, together, stage by stage in
 * the order the stages run (layout.c). Lengths are in font sizes of the
 * text they concern, so that a page reads alike at every size and a scan at
 * every resolution; the few in points say so, and counts are counts. Each
 * says why it has its value. Change one only with a page that shows why,
 * and with the layout's tables of cases and the laid-out fixtures green. */

/* ---- Bounds of the work ---- */

/* A page's text runs in few directions: across, up a margin, askew in a
   stamp. Lines of further directions are read after the rest, as they
   come. */
#define MAX_DIRECTIONS 8
/* At most MAX_SCAN neighbours are looked at from each piece or gap, so that
   a page of a great many costs a bounded time each; a table's row or a
   column's lines are far fewer. */
#define MAX_SCAN 256
/* A stack keeps its KEPT_STOPS furthest line ends: a heading or a long word
   that runs past, the EDGE_LINES that set the edge, and one to spare. */
#define KEPT_STOPS 4
/* The pieces of one row compared to tell whether they stand side by side:
   more than a table's row has cells. */
#define MAX_ROW_PIECES 16

/* ---- The shape of text ---- */

/* What text takes above and below its baseline: a capital's height and a
   descender's depth in common faces. */
#define ASCENT 0.7f
#define DESCENT 0.25f
/* Two baselines run the same way within about 5 degrees (its cosine): a
   scan laid a degree or two askew still has one direction, a label set up
   a margin another. */
#define SAME_DIRECTION_COSINE 0.996f
/* A direction within about a degree of an axis (its sine) meets the rules
   drawn along the page's axes. */
#define AXIS_TOLERANCE 0.02f
/* Pieces whose baselines lie less than ROW_BAND apart stand on one row: a
   superscript or a cell's text set a little higher stays on it; the next
   line lies a whole size or more below. */
#define ROW_BAND 0.5f
/* Pieces BESIDE_GAP apart along a row are side by side: wider than any
   space between two words of one piece. */
#define BESIDE_GAP 0.5f

/* ---- The page's letters (letters/), before the gap rule ---- */

/* An accent is drawn over its letter with its baseline at most ACCENT_RISE
   across from the letter's: TeX raises it over a capital by the capital's
   height above the small letters, a quarter of the size, and draws a
   cedilla on the letter's baseline. Its middle lies over the letter, or
   ACCENT_REACH past an end of it (a zero-width accent set at the letter's
   origin, a combining one at its end); an accent typed for an apostrophe
   lies half its own width away, a sixth of the size. */
#define ACCENT_RISE 0.5f
#define ACCENT_REACH 0.05f
/* A leader is a run of LEADER_DOTS dots at least, one past the other by at
   most LEADER_STEP: an ellipsis has three, TeX's \dotfill sets one to
   0.44 of the size, a dot typed between spaces takes two thirds of it. */
#define LEADER_DOTS 4
#define LEADER_STEP 1.0f

/* ---- The gap rule (separations.c): spaces and line ends ---- */

/* A line ends when the next baseline lies LINE_CROSS_TOLERANCE across from
   the previous one (sub- and superscripts rise less), or when the next
   character starts LINE_BACK_TOLERANCE before the previous one (kerning
   and overprinting move back less). */
#define LINE_CROSS_TOLERANCE 0.5f
#define LINE_BACK_TOLERANCE 0.5f
/* A gap past the pen wider than LINE_SPACE_GAP is a word space: the
   narrowest spaces of a tightly justified line are wider, kerning and
   tracking open less. */
#define LINE_SPACE_GAP 0.15f
/* Letter spacing written as the glyphs' own positions is measured on
   LETTER_SPACED_PAIRS pairs of letters at least (fewer give no median to
   trust) and is at most LETTER_SPACING_MAX: wider, the letters stand apart
   as words do. */
#define LETTER_SPACED_PAIRS 3
#define LETTER_SPACING_MAX 1.0f

/* ---- The drawn evidence (rules.c), in points ---- */

/* A rule is at most RULE_THICKNESS thick, from a hairline to a heavy
   table rule; thicker is a filled band. It is at least RULE_LENGTH long:
   shorter strokes are bullets, ticks and box marks. */
#define RULE_THICKNESS 4.0f
#define RULE_LENGTH 4.0f
/* A rule within RULE_REACH of a gap or a cell's side lies in it: half a
   thick border, and the rounding of the producers that draw it. */
#define RULE_REACH 1.0f

/* ---- Gaps that part regions (gaps.c) ---- */

/* No word space, however justified, is WIDE_GAP wide: such a gap parts two
   regions alone. */
#define WIDE_GAP 4.0f
/* A gap GUTTER_GAP wide is wider than the spaces of a line that is not
   justified; it parts two regions where a line up to GUTTER_REACH away has
   one overlapping it by GUTTER_OVERLAP: a gutter running down the page,
   across the blank lines of a paragraph's end. */
#define GUTTER_GAP 1.5f
#define GUTTER_OVERLAP 0.5f
#define GUTTER_REACH 6.0f
/* A gap ALIGNED_GAP wide, twice a loose space, parts two regions when the
   next word starts within ALIGN_TOLERANCE (a fraction of a letter) of where
   a gutter ends on a line near it, or where ALIGNED_LINES gaps near it end:
   left edges that recur row after row, which chance seldom lines up twice. */
#define ALIGNED_GAP 1.0f
#define ALIGN_TOLERANCE 0.15f
#define ALIGNED_LINES 2
/* A line starts right above or below a gap when at most NEXT_LINE away: one
   and a half spacing. */
#define NEXT_LINE 1.8f
/* A line of MONO_CHARS characters at least (fewer share an advance by
   chance) whose advances differ by at most MONO_TOLERANCE of theirs (the
   rounding of their positions) is set in cells, one per character: two
   spaces or more, MONO_GAP cells, make a gutter, where one is a word
   space. */
#define MONO_CHARS 4
#define MONO_TOLERANCE 0.02f
#define MONO_GAP 1.8f
/* A justified line's spaces are alike, within JUSTIFIED_SPREAD of the
   narrowest, and stretched, JUSTIFIED_SPACE wide at least where a natural
   space is narrower. A line of one space is justified when a justified
   line at most JUSTIFIED_STEP away starts and ends within JUSTIFIED_ALIGN
   of it. */
#define JUSTIFIED_SPREAD 0.15f
#define JUSTIFIED_SPACE 0.4f
#define JUSTIFIED_ALIGN 0.3f
#define JUSTIFIED_STEP 1.8f

/* ---- What a piece's words hold (line_words.c), in characters ---- */

/* A code of letters and digits ("r1-a", "B-204") is at most CODE_MAX long;
   a longer word mixing them is a word of a sentence ("2e", "A4") or a
   value the rules find. */
#define CODE_MAX 8
/* Digit groups hold one whole value from GROUPED_DIGITS digits on: a
   SIREN's nine, a telephone's ten, a NIR's fifteen; fewer may be a sum or a
   date's part. */
#define GROUPED_DIGITS 9
/* A French telephone has TELEPHONE_DIGITS digits; a run of
   SHORT_TELEPHONE_MIN or more from a 0 that falls short is its head, cut
   by its cell. */
#define TELEPHONE_DIGITS 10
#define SHORT_TELEPHONE_MIN 6
/* A field label opens a line with a capital and ends with a colon within
   LABEL_WORDS words and LABEL_CHARS characters ("Date de naissance :"). */
#define LABEL_WORDS 4
#define LABEL_CHARS 32
/* Line numbers in a margin have at most NUMBER_DIGITS digits. */
#define NUMBER_DIGITS 3
/* An IBAN is IBAN_MIN to IBAN_MAX characters, as the standard sets them. */
#define IBAN_MIN 15
#define IBAN_MAX 34

/* ---- The page's margins (margins.c) ---- */

/* The right margin lies where the MARGIN_LINES furthest lines end within
   MARGIN_TOLERANCE of each other: a paragraph's lines; one long line (an
   address, a link) says nothing of it. */
#define MARGIN_LINES 3
#define MARGIN_TOLERANCE 1.0f

/* ---- Stacks (stacks.c) ---- */

/* A piece is stacked on the nearest row below it, at most STACK_STEP down:
   double spacing and a paragraph's gap; further is another block. */
#define STACK_STEP 3.0f
/* Pieces at most BESIDE_BAND across from each other, apart, stand side by
   side: cells of one row whose text is set higher or lower in each. */
#define BESIDE_BAND 1.0f
/* A line goes on from the paragraph right above it, under a float beside
   that paragraph, when it lies as far below it as that paragraph's own
   lines lie apart, within SAME_STEP: one line spacing, to its rounding. */
#define SAME_STEP 0.1f
/* Cells of one column start, and the next column starts, within
   COLUMN_ALIGN of each other: a column's left edge, to a fraction of a
   letter. */
#define COLUMN_ALIGN 0.2f

/* ---- Drawn cells (cells.c) ---- */

/* A cell's rules above and below reach within CELL_REACH of where its side
   rules end: borders drawn as strokes of their own overshoot or fall short
   of the corners. */
#define CELL_REACH 0.5f

/* ---- A line's right edge (edges.c) ---- */

/* A stack that stands alone sets its edge from its own lines only when it
   is WRAP_WIDTH wide: a paragraph's lines end where the next word would not
   fit, those of a narrower block (an address, a list) where their author
   chose. Narrower, a stack beside others is a table's column (rows.c). */
#define WRAP_WIDTH 20.0f
/* Lines within EDGE_TOLERANCE of the furthest reach the edge, as a ragged
   line falls short by a word's part; one that passes the others by more
   runs past it. EDGE_LINES such lines set the edge. */
#define EDGE_TOLERANCE 1.0f
#define EDGE_LINES 2
/* A stack beside another is bounded by it when at most BOUNDING_GAP lies
   between them: a table's columns, not a letter's sender and its
   addressee. */
#define BOUNDING_GAP 4.0f
/* The padding the text keeps from a cell's left border, kept from its
   right one too, is at most PADDING_MAX. */
#define PADDING_MAX 1.0f
/* A cell the page draws all round ends where its border and padding end,
   to BORDER_SLACK, how much wider than the narrowest a space may be: a
   card's name stands over its job however short its other lines. */
#define BORDER_SLACK 0.4f

/* ---- Wraps (wraps.c) ---- */

/* The next line of a paragraph lies WRAP_STEP_MIN to WRAP_STEP_MAX below:
   set solid to one and a half spaced. */
#define WRAP_STEP_MIN 0.8f
#define WRAP_STEP_MAX 1.8f
/* It starts up to WRAP_ALIGN after the line (a ragged or rounded left
   edge), or up to WRAP_INDENT before it, under a paragraph's indented first
   line. */
#define WRAP_ALIGN 0.5f
#define WRAP_INDENT 4.0f
/* The space the next word would have needed lies between WRAP_SPACE and
   SPACE_MAX: a tight and a loose line's spaces. */
#define WRAP_SPACE 0.2f
#define SPACE_MAX 0.6f
/* The lines of a paragraph share their size, within WRAP_SIZE_TOLERANCE:
   a heading or a note is another size. */
#define WRAP_SIZE_TOLERANCE 0.1f

/* ---- Rows (rows.c) ---- */

/* A narrow stack's line starts a row where the cells of ROW_CELLS other
   stacks beside it start on its baseline: one other is a sidebar's
   paragraph beside a letter's, two are the next row's other cells. */
#define ROW_CELLS 2

/* ---- Reading order (reading_order.c) ---- */

/* A line lies at most LINE_STEP below the one before it: one and a half
   spacing. A cell further below every cell of its row starts a row of its
   own. */
#define LINE_STEP 1.8f
/* Two stacks are columns of a page, whose text goes on from one to the
   next, when each has COLUMN_LINES lines at least and their widths differ by
   at most COLUMN_SPREAD: a page's columns are set alike, a table's cells
   are not. */
#define COLUMN_LINES 4
#define COLUMN_SPREAD 0.1f

#endif
