/*
 * Turns a mode text into an array of mode_change records and applies such an array to a mode.
 * mode_compile picks octal or symbolic parsing by the first character, and mode_create_from_ref
 * builds the same kind of array from a file's mode. mode_adjust walks the records in order until
 * MODE_DONE, each working on the result of the one before. An array is a single block that the
 * caller releases with free. strmode and its helpers only format a mode as text.
 */
#include "modes.h"

#include <cstdlib>

#include "alloc.h"

namespace
{

constexpr mode_t kSetIds = S_ISUID | S_ISGID;
constexpr mode_t kAllPermissions = S_IRWXU | S_IRWXG | S_IRWXO;
constexpr mode_t kAllRead = S_IRUSR | S_IRGRP | S_IROTH;
constexpr mode_t kAllWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kAllExecute = S_IXUSR | S_IXGRP | S_IXOTH;

// Octal mode texts of this many digits or more mention the set-id bits.
constexpr long kDigitsMentioningSetIds = 5;

bool is_octal_digit(char c)
{
    return '0' <= c && c <= '7';
}

bool is_operator(char c)
{
    return c == '=' || c == '+' || c == '-';
}

// Parses octal digits at *p into *value; false when the value exceeds the
// twelve permission bits.
bool parse_octal(const char** p, mode_t* value)
{
    mode_t v = 0;
    do
    {
        v = 8 * v + (*(*p)++ - '0');
        // Checking after each digit keeps v small, so a long digit string cannot wrap around.
        if (v > kChmodModeBits)
            return false;
    } while (is_octal_digit(**p));
    *value = v;
    return true;
}

mode_change* make_octal_change(const char* text)
{
    const char* p = text;
    mode_t value;
    if (!parse_octal(&p, &value) || *p)
        return nullptr;
    // Set-id bits left out here survive on a directory: "755" mentions neither, "4755" mentions
    // only set-user-id, and "00755", with five digits, mentions both and so clears them.
    mode_t mentioned =
        p - text < kDigitsMentioningSetIds ? (value & kSetIds) | S_ISVTX | kAllPermissions : kChmodModeBits;
    mode_change* changes = static_cast<mode_change*>(xnmalloc(2, sizeof *changes));
    changes[0] = {'=', MODE_ORDINARY_CHANGE, kChmodModeBits, value, mentioned};
    changes[1] = {'\0', MODE_DONE, 0, 0, 0};
    return changes;
}

mode_t who_bits(char c)
{
    switch (c)
    {
    case 'u':
        return S_ISUID | S_IRWXU;
    case 'g':
        return S_ISGID | S_IRWXG;
    case 'o':
        return S_ISVTX | S_IRWXO;
    case 'a':
        return kChmodModeBits;
    default:
        return 0;
    }
}

mode_t permission_letter_bits(char c)
{
    switch (c)
    {
    case 'r':
        return kAllRead;
    case 'w':
        return kAllWrite;
    case 'x':
        return kAllExecute;
    case 's':
        return kSetIds;
    case 't':
        return S_ISVTX;
    default:
        return 0;
    }
}

// Parses the right side of one action at *p into change; false when the
// whole mode is invalid.
bool parse_action_value(const char** p, mode_t affected, mode_change* change)
{
    change->flag = MODE_ORDINARY_CHANGE;
    change->value = 0;
    char c = **p;
    if (is_octal_digit(c))
    {
        // Digits after an operator, as in "+644", are accepted only without who letters and must
        // end the clause.
        if (!parse_octal(p, &change->value) || affected != 0 || (**p && **p != ','))
            return false;
        change->affected = change->mentioned = kChmodModeBits;
        return true;
    }
    if (c == 'u' || c == 'g' || c == 'o')
    {
        // For a copy, value is the mask of the source class; mode_adjust later replaces it with
        // the bits found there.
        change->value = c == 'u' ? S_IRWXU : c == 'g' ? S_IRWXG : S_IRWXO;
        change->flag = MODE_COPY_EXISTING;
        (*p)++;
    }
    else
    {
        for (;; (*p)++)
        {
            if (**p == 'X')
                change->flag = MODE_X_IF_ANY_X;
            else if (mode_t bits = permission_letter_bits(**p))
                change->value |= bits;
            else
                break;
        }
    }
    change->affected = affected;
    // For "u=rw" affected is 04700 and value 0666, which leaves 0600 mentioned.
    change->mentioned = affected ? affected & change->value : change->value;
    return true;
}

mode_change* make_symbolic_changes(const char* text)
{
    size_t operators = 0;
    for (const char* p = text; *p; p++)
        operators += is_operator(*p);
    // Each record consumes one operator character, so their number bounds the array, plus one for
    // the end record: "u=rw,go+x" needs three.
    mode_change* changes = static_cast<mode_change*>(xnmalloc(operators + 1, sizeof *changes));
    size_t used = 0;

    const char* p = text;
    do
    {
        mode_t affected = 0;
        for (mode_t bits; (bits = who_bits(*p)) != 0; p++)
            affected |= bits;
        do
        {
            char op = *p++;
            // Empty text and a trailing comma end up here with the zero byte as op and are
            // rejected.
            if (!is_operator(op))
            {
                free(changes);
                return nullptr;
            }
            mode_change* change = &changes[used++];
            change->op = op;
            if (!parse_action_value(&p, affected, change))
            {
                free(changes);
                return nullptr;
            }
        } while (is_operator(*p));
    } while (*p++ == ',');

    // The loop has stepped past the character that stopped it, so p[-1] must be the end of the
    // text.
    if (p[-1] != '\0')
    {
        free(changes);
        return nullptr;
    }
    changes[used] = {'\0', MODE_DONE, 0, 0, 0};
    return changes;
}

char type_letter(mode_t mode)
{
    if (S_ISREG(mode))
        return '-';
    if (S_ISDIR(mode))
        return 'd';
    if (S_ISCHR(mode))
        return 'c';
    if (S_ISBLK(mode))
        return 'b';
    if (S_ISLNK(mode))
        return 'l';
    if (S_ISFIFO(mode))
        return 'p';
    if (S_ISSOCK(mode))
        return 's';
    return '?';
}

// The execute letter of a class: x or -, or s/t (S/T without execute)
// when the class's special bit is set.
char execute_letter(mode_t mode, mode_t execute_bit, mode_t special_bit, char special)
{
    if (mode & special_bit)
        return mode & execute_bit ? special : static_cast<char>(special - 'a' + 'A');
    return mode & execute_bit ? 'x' : '-';
}

} // namespace

mode_change* mode_compile(const char* text)
{
    if (is_octal_digit(*text))
        return make_octal_change(text);
    return make_symbolic_changes(text);
}

mode_change* mode_create_from_ref(const char* reference_file)
{
    struct stat st;
    if (stat(reference_file, &st) != 0)
        return nullptr;
    mode_change* changes = static_cast<mode_change*>(xnmalloc(2, sizeof *changes));
    // All twelve bits are mentioned, so a directory's own set-id bits are replaced as well.
    changes[0] = {'=', MODE_ORDINARY_CHANGE, kChmodModeBits, st.st_mode & kChmodModeBits, kChmodModeBits};
    changes[1] = {'\0', MODE_DONE, 0, 0, 0};
    return changes;
}

mode_t mode_adjust(mode_t old_mode, bool is_directory, mode_t umask_value, const mode_change* changes,
                   mode_t* touched_bits)
{
    mode_t mode = old_mode & kChmodModeBits;
    mode_t touched = 0;
    for (; changes->flag != MODE_DONE; changes++)
    {
        mode_t affected = changes->affected;
        // Set-id bits of a directory that the clause does not name are left alone: 02755 with
        // "755" stays 02755, with "00755" it becomes 0755.
        mode_t omitted = (is_directory ? kSetIds : 0) & ~changes->mentioned;
        mode_t value = changes->value;
        if (changes->flag == MODE_COPY_EXISTING)
        {
            // Reads the mode as changed so far and spreads each permission found to all classes;
            // the mask below narrows it. For "o=g" on 0640, value goes 040, 0444, then 04, giving
            // 0644.
            value &= mode;
            value = ((value & kAllRead) ? kAllRead : 0) | ((value & kAllWrite) ? kAllWrite : 0) |
                    ((value & kAllExecute) ? kAllExecute : 0);
        }
        else if (changes->flag == MODE_X_IF_ANY_X && ((mode & kAllExecute) || is_directory))
        {
            value |= kAllExecute;
        }
        // Without who letters the umask limits the change: "+w" under umask 022 adds only 0200.
        value &= (affected ? affected : ~umask_value) & ~omitted;

        switch (changes->op)
        {
        case '=':
        {
            // Without who letters, "=" clears every bit except the omitted ones before setting
            // value.
            mode_t kept = (affected ? ~affected : 0) | omitted;
            touched |= kChmodModeBits & ~kept;
            mode = (mode & kept) | value;
            break;
        }
        case '+':
            // Bits count as touched even if they were set already.
            touched |= value;
            mode |= value;
            break;
        case '-':
            touched |= value;
            mode &= ~value;
            break;
        }
    }
    if (touched_bits)
        *touched_bits = touched;
    return mode;
}

// text needs room for 12 bytes; a regular file with mode 04755 gives "-rwsr-xr-x ", and with 04644
// the s becomes S.
void strmode(mode_t mode, char* text)
{
    text[0] = type_letter(mode);
    text[1] = mode & S_IRUSR ? 'r' : '-';
    text[2] = mode & S_IWUSR ? 'w' : '-';
    text[3] = execute_letter(mode, S_IXUSR, S_ISUID, 's');
    text[4] = mode & S_IRGRP ? 'r' : '-';
    text[5] = mode & S_IWGRP ? 'w' : '-';
    text[6] = execute_letter(mode, S_IXGRP, S_ISGID, 's');
    text[7] = mode & S_IROTH ? 'r' : '-';
    text[8] = mode & S_IWOTH ? 'w' : '-';
    text[9] = execute_letter(mode, S_IXOTH, S_ISVTX, 't');
    text[10] = ' ';
    text[11] = '\0';
}

void filemodestring(const struct stat* st, char* text)
{
    strmode(st->st_mode, text);
}
