// Printing the current document on "LPT1": text lines as stored, or the 25
// rows of a screen page without their trailing blanks, then a form feed.
#include "viewer/viewer.h"
#include "display/display.h"

constexpr int16_t FORM_FEED = 0x0C;

static int16_t print_lines(file_block *printer) {
    for (int16_t i = 0; i < line_count; i++)
        if (!file_put_line(line_text(i), printer)) return 0;
    return 1;
}

// A character 0 shows as a blank on the screen, so it prints as one: taken
// as it is, it would end the row's text and lose the rest of the row.
static char printed_char(uint16_t cell) {
    uint8_t ch = (uint8_t)cell;
    return ch ? (char)ch : ' ';
}

static int16_t print_rows(file_block *printer) {
    char row[SCREEN_COLS + 1];
    for (int16_t r = 0; r < SCREEN_ROWS; r++) {
        const uint16_t *cells = scr_first + r * SCREEN_COLS;
        int16_t n = SCREEN_COLS;
        while (n > 0 && printed_char(cells[n - 1]) == ' ') n--;
        for (int16_t c = 0; c < n; c++) row[c] = printed_char(cells[c]);
        row[n] = 0;
        if (!file_put_line(row, printer)) return 0;
    }
    return 1;
}

void print_document() {
    wait_notice(1);
    file_block *printer = file_open("LPT1", OPEN_WRITE);
    if (printer) {
        // After a failed write nothing more is sent, not even the form feed:
        // a printer that is off would make the user wait and answer again.
        if (scr_first ? print_rows(printer) : print_lines(printer)) file_putc(FORM_FEED, printer);
        file_close(printer);
    }
    wait_notice(0);
}
