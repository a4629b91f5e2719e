// Buffered file layer: one 4096-byte block, line reading, printer output.
#include "docs/docs.h"
#include "display/display.h"
#include "display/text.h"

file_block doc_file;
char *const path_buf = reinterpret_cast<char *>(doc_file.buffer) + PATH_AT;
int16_t crit_flag;
uint16_t has_error_calls;

// Why an open failed, from DOS's record of the last error (DOS 3.1 on:
// before, or for any other reason, the file is taken as missing).
int16_t open_error() {
    if (!has_error_calls) return ERR_NOT_FOUND;
    dos_error e;
    dos_get_error(&e);
    if (e.ax == 4) return ERR_TOO_MANY_FILES;
    if (e.ax == 5) return ERR_ACCESS_DENIED;
    return ERR_NOT_FOUND;
}

// Right after a DOS call: the critical-error handler has flagged it, so
// report it; the call counts as failed.
static int16_t crit_reported() {
    if (!crit_flag) return 0;
    crit_error_box();
    return 1;
}

static int16_t try_open(const char *path, uint16_t mode) {
    crit_flag = 0;
    int16_t h = dos_open(path, (uint8_t)(mode & OPEN_WRITE));
    return crit_reported() ? -1 : h;
}

// "ABC\ABCDEF.TXT" into path_buf: a document may sit in a subdirectory named
// after the first three characters of its name.  0 when no such path applies.
static int16_t fallback_path(const char *name) {
    int16_t len = text_len(name), k = -1;
    if (len > NAME_SIZE - 1) return 0;    // 3 + "\" + 79 + NUL fill path_buf
    for (int16_t i = 0; i < len; i++) {
        if (name[i] == ':' || name[i] == '\\') return 0;
        if (name[i] == '.' && k < 0) k = i;
    }
    if ((k < 0 ? len : k) < 3) return 0;
    for (int16_t i = 0; i < 3; i++) path_buf[i] = name[i];
    path_buf[3] = '\\';
    copy_text(path_buf + 4, name, NAME_SIZE);
    return 1;
}

file_block *file_open(const char *name, uint16_t mode) {
    int16_t h = try_open(name, mode);
    if (h < 0 && !crit_flag) {
        // Only a missing file is looked for elsewhere: a full file table or
        // a refusal is what the user must hear of.
        int16_t why = open_error();
        if (why == ERR_NOT_FOUND && fallback_path(name)) {
            h = try_open(path_buf, mode);
            if (h < 0 && !crit_flag) why = open_error();
        }
        if (h < 0 && !crit_flag) error_box(name, why);
    }
    if (h < 0) return nullptr;
    // A device is never read.  Nor is a handle whose query met a critical
    // error (already reported): it might be a device.
    if (!(mode & OPEN_WRITE) && (is_device(h) || crit_flag)) {
        int16_t crit = crit_flag;
        dos_close(h);                     // the refusal is what matters here
        if (!crit) error_box(name, ERR_DEVICE);
        return nullptr;
    }
    file_block *b = &doc_file;
    b->name = name;
    b->handle = h;
    b->pos = 0;
    b->count = 0;
    b->mode = mode;
    return b;
}

int16_t is_device(int16_t handle) {
    crit_flag = 0;
    uint16_t info = dos_device_info(handle);
    if (crit_reported()) return 0;
    return info & 0x80;
}

int16_t file_fill(file_block *b) {
    crit_flag = 0;
    int16_t n = dos_read(b->handle, b->buffer, FILE_BUF_SIZE);
    if (crit_reported()) return 0;
    if (n < 0) {
        error_box(b->name, ERR_READ);
        return 0;
    }
    b->pos = 0;
    b->count = n;
    b->buffer[n] = 0;                     // where text_run stops
    return 1;
}

// A failed write drops what it could not send: the close must not send it
// once more (a printer switched off would only fail, and report, again).
int16_t file_flush(file_block *b) {
    crit_flag = 0;
    int16_t n = dos_write(b->handle, b->buffer, (uint16_t)b->count);
    int16_t sent = !crit_flag && n >= b->count;
    b->count = 0;
    if (crit_reported()) return 0;
    if (!sent) error_box(b->name, ERR_WRITE);
    return sent;
}

int16_t file_close(file_block *b) {
    if ((b->mode & OPEN_WRITE) && b->count > 0) file_flush(b);   // reported; close anyway
    crit_flag = 0;
    int16_t done = dos_close(b->handle);
    if (crit_reported()) return 0;
    if (!done) {
        error_box(b->name, ERR_CLOSE);
        return 0;
    }
    return 1;
}

int16_t file_getc(file_block *b) {
    if (b->pos >= b->count && (!file_fill(b) || b->count <= 0)) return -1;
    return b->buffer[b->pos++];
}

void file_ungetc(int16_t ch, file_block *b) {
    if (ch != -1) b->pos--;
}

int16_t file_putc(int16_t ch, file_block *b) {
    if (b->count >= (int16_t)FILE_BUF_SIZE && !file_flush(b)) return 0;
    b->buffer[b->count++] = (uint8_t)ch;
    return 1;
}

int16_t file_put_line(const char *text, file_block *b) {
    while (*text)
        if (!file_putc((uint8_t)*text++, b)) return 0;
    return file_putc('\r', b) && file_putc('\n', b);
}

// One line into buffer, tabs expanded, cut at size - 1 characters (the rest
// of a long line is skipped).  0 at end of text, else the length + 1.  CR LF,
// a lone CR and a lone LF end a line; Ctrl-Z ends the text here, but a later
// call reads on behind it.  Runs of plain text are copied whole.
int16_t file_read_line(char *buffer, int16_t size, file_block *b) {
    int16_t max = size - 1, n = 0, c = 0;
    for (;;) {
        if (b->pos >= b->count && (!file_fill(b) || b->count <= 0)) {
            if (c != '\r') c = -1;        // a CR at the very end still ends its line
            break;
        }
        if (c == '\r') {
            // A LF right behind it, in this buffer or the next, is the same line end.
            if (b->buffer[b->pos] == '\n') b->pos++;
            break;
        }
        const uint8_t *p = b->buffer + b->pos;
        int16_t run = (int16_t)text_run(p, (uint16_t)(b->count - b->pos));
        b->pos += run;
        if (run > max - n) run = max - n;
        copy_bytes(p, buffer + n, run);
        n += run;
        if (b->pos >= b->count) continue;
        c = b->buffer[b->pos++];
        if (c == '\n' || c == 0x1A) break;
        // A tab is blanks to the next stop of eight, another control byte itself.
        int16_t k = c == '\t' ? 8 - (n & 7) : c == '\r' ? 0 : 1;
        while (k-- > 0 && n < max) buffer[n++] = c == '\t' ? ' ' : (char)c;
    }
    buffer[n] = 0;
    return ((c == -1 || c == 0x1A) && n == 0) ? 0 : n + 1;
}
