// Message translation through the text domain "ostrel".
#ifndef FILEUTILS_I18N_H
#define FILEUTILS_I18N_H

#include <libintl.h>

#define FILEUTILS_TEXT_DOMAIN "ostrel"

// Translate a message; mark a message for translation without translating it.
#define _(msgid) gettext(msgid)
#define N_(msgid) msgid

#endif
