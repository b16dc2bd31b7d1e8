// install: copy files into place, setting mode, owner, group and times, or
// create directories.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <getopt.h>
#include <grp.h>
#include <locale.h>
#include <pwd.h>
#include <selinux/selinux.h>
#include <sys/stat.h>
#include <unistd.h>

#include "alloc.h"
#include "argmatch.h"
#include "backup_names.h"
#include "copy.h"
#include "file_names.h"
#include "i18n.h"
#include "install_file.h"
#include "mkancesdirs.h"
#include "mkdir_p.h"
#include "modes.h"
#include "number_parse.h"
#include "program.h"
#include "quoting.h"
#include "savewd.h"
#include "selinux.h"
#include "stream_close.h"

namespace
{

const char kProgramName[] = "install";

// The copy engine's record; program-wide, so that the tables it holds live
// until exit.
cp_options options_record;
const char kDocumentationPage[] = "https://ostrel.invalid/manual/install.html";

// getopt_long returns these values for long options that have no one-letter form. They start above
// CHAR_MAX, at 128 where that is 127, so none can equal a short option's character in the switch
// in main.
enum
{
    PRESERVE_CONTEXT_OPTION = CHAR_MAX + 1,
    STRIP_PROGRAM_OPTION,
    HELP_OPTION,
    VERSION_OPTION
};

// With a null flag field getopt_long returns the last field, so a long option shares the case of
// its letter. --backup and --context may carry an argument, while -b and -Z cannot, since the
// short option string gives them no colon; optarg is then null. The all-zero entry ends the table.
const struct option long_options[] = {
    {"backup", optional_argument, nullptr, 'b'},
    {"compare", no_argument, nullptr, 'C'},
    {"context", optional_argument, nullptr, 'Z'},
    {"directory", no_argument, nullptr, 'd'},
    {"group", required_argument, nullptr, 'g'},
    {"mode", required_argument, nullptr, 'm'},
    {"no-target-directory", no_argument, nullptr, 'T'},
    {"owner", required_argument, nullptr, 'o'},
    {"preserve-timestamps", no_argument, nullptr, 'p'},
    {"preserve-context", no_argument, nullptr, PRESERVE_CONTEXT_OPTION},
    {"strip", no_argument, nullptr, 's'},
    {"strip-program", required_argument, nullptr, STRIP_PROGRAM_OPTION},
    {"suffix", required_argument, nullptr, 'S'},
    {"target-directory", required_argument, nullptr, 't'},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, HELP_OPTION},
    {"version", no_argument, nullptr, VERSION_OPTION},
    {nullptr, 0, nullptr, 0},
};

// The result lies in storage that quotearg_style uses again, so it must be printed before the next
// call, and two results cannot stand in one message.
const char* quoted(const char* name)
{
    return quotearg_style(shell_escape_always_quoting_style, name);
}

// Does not return. Any status but EXIT_SUCCESS prints one hint on stderr and leaves stdout alone;
// the full help is for --help.
[[noreturn]] void usage(int status)
{
    if (status != EXIT_SUCCESS)
    {
        fprintf(stderr, _("Try '%s --help' for more information.\n"), program_name);
        exit(status);
    }
    printf(_("Usage: %s [OPTION]... [-T] SOURCE DEST\n"
             "  or:  %s [OPTION]... SOURCE... DIRECTORY\n"
             "  or:  %s [OPTION]... -t DIRECTORY SOURCE...\n"
             "  or:  %s [OPTION]... -d DIRECTORY...\n"),
           program_name, program_name, program_name, program_name);
    fputs(_("\n"
            "This program copies files (often just compiled) into the destinations\n"
            "you choose.  To install a ready-to-use package, use the system's package\n"
            "manager instead.\n"
            "\n"
            "In the first three forms, copy SOURCE to DEST or multiple SOURCE(s) to\n"
            "the existing DIRECTORY, while setting permission modes and owner/group.\n"
            "In the 4th form, create all components of the given DIRECTORY(ies).\n"),
          stdout);
    fputs(_("\nMandatory arguments to long options are mandatory for short options too.\n"), stdout);
    fputs(_("      --backup[=CONTROL]  make a backup of each existing destination file\n"
            "  -b                  like --backup but does not accept an argument\n"
            "  -c                  (ignored)\n"
            "  -C, --compare       compare each pair of source and destination files, and\n"
            "                        in some cases, do not modify the destination at all\n"
            "  -d, --directory     treat all arguments as directory names; create all\n"
            "                        components of the specified directories\n"),
          stdout);
    fputs(_("  -D                  create all leading components of DEST except the last,\n"
            "                        or all components of --target-directory,\n"
            "                        then copy SOURCE to DEST\n"
            "  -g, --group=GROUP   set group ownership, instead of process' current group\n"
            "  -m, --mode=MODE     set permission mode (as in chmod), instead of rwxr-xr-x\n"
            "  -o, --owner=OWNER   set ownership (super-user only)\n"),
          stdout);
    fputs(_("  -p, --preserve-timestamps   apply access/modification times of SOURCE files\n"
            "                        to corresponding destination files\n"
            "  -s, --strip         strip symbol tables\n"
            "      --strip-program=PROGRAM  program used to strip binaries\n"
            "  -S, --suffix=SUFFIX  override the usual backup suffix\n"
            "  -t, --target-directory=DIRECTORY  copy all SOURCE arguments into DIRECTORY\n"
            "  -T, --no-target-directory  treat DEST as a normal file\n"
            "  -v, --verbose       print the name of each directory as it is created\n"),
          stdout);
    fputs(_("  -P, --preserve-context  preserve SELinux security context (-P deprecated)\n"
            "  -Z                      set SELinux security context of destination\n"
            "                            file and each created directory to default type\n"
            "      --context[=CTX]     like -Z, or if CTX is specified then set the\n"
            "                            SELinux or SMACK security context to CTX\n"),
          stdout);
    fputs(_("      --help     display this help and exit\n"), stdout);
    fputs(_("      --version  output version information and exit\n"), stdout);
    fputs(_("\n"
            "The backup suffix is '~', unless set with --suffix or SIMPLE_BACKUP_SUFFIX.\n"
            "The version control method may be selected via the --backup option or through\n"
            "the VERSION_CONTROL environment variable.  Here are the values:\n"
            "\n"),
          stdout);
    fputs(_("  none, off       never make backups (even if --backup is given)\n"
            "  numbered, t     make numbered backups\n"
            "  existing, nil   numbered if numbered backups exist, simple otherwise\n"
            "  simple, never   always make simple backups\n"),
          stdout);
    printf(_("\n%s online help: <%s>\n"), version_etc_package, "https://ostrel.invalid/help/");
    // The untranslated locales have no translation to report on.
    const char* lc_messages = setlocale(LC_MESSAGES, nullptr);
    // For example, fr_FR.UTF-8 gets the line, while en_GB.UTF-8 and C.UTF-8 do not. A null answer
    // from setlocale also prints nothing.
    if (lc_messages && strncmp(lc_messages, "en_", 3) != 0 && strcmp(lc_messages, "C") != 0 &&
        strncmp(lc_messages, "C.", 2) != 0 && strcmp(lc_messages, "POSIX") != 0)
        fputs(_("Report any translation bugs to <https://ostrel.invalid/translations/>\n"), stdout);
    printf(_("Full documentation <%s>\n"), kDocumentationPage);
    printf(_("Read it here with: info '(ostrel) %s'\n"), kProgramName);
    exit(status);
}

// The attribute lets the compiler check the arguments: parameter 2 is the format and its values
// begin at parameter 3.
void prog_fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes one whole line, with the program name and a colon in front and a newline at the end, so
// format needs no newline of its own.
void prog_fprintf(FILE* stream, const char* format, ...)
{
    fputs(program_name, stream);
    fputs(": ", stream);
    va_list args;
    va_start(args, format);
    vfprintf(stream, format, args);
    va_end(args);
    fputc('\n', stream);
}

// Serves as a callback for make_dir_parents and is called by make_ancestor after a successful
// mkdir. The untyped pointer must be the cp_options record that main passes down, as it is cast
// without a check.
void announce_mkdir(const char* dir, void* options)
{
    if (static_cast<const cp_options*>(options)->verbose)
        prog_fprintf(stdout, _("creating directory %s"), quoted(dir));
}

// Callback that makes one missing ancestor. component is the name given to mkdir, so it is
// resolved against the current directory, while dir is used for messages alone. The result is
// mkdir's own, and on failure its errno is still in place for the caller.
int make_ancestor(const char* dir, const char* component, void* options)
{
    auto* x = static_cast<const cp_options*>(options);
    // A creation context acts on objects made afterwards, so it is set before mkdir. Failure does
    // not stop the mkdir; it is reported unless ignorable_ctx_err says that contexts are
    // unsupported or that there is none for this path.
    if (x->apply_default_context && defaultcon(component, S_IFDIR) < 0 && !ignorable_ctx_err(errno))
        error(0, errno, _("failed to set default creation context for %s"), quoted(dir));
    // Ancestors get 0755 rather than the -m mode, which is kept for the directory the user named.
    int result = mkdir(component, 0755);
    if (result == 0)
        announce_mkdir(dir, options);
    return result;
}

// Handles one operand of -d and returns an exit status, not a bool. Failing to make the directory
// is a failure; failing to relabel it is reported but still counts as success.
int process_dir(char* dir, savewd* wd, void* options)
{
    auto* x = static_cast<const cp_options*>(options);
    if (!make_dir_parents(dir, wd, make_ancestor, options, settings.directory_mode, announce_mkdir,
                          settings.directory_mode_bits, settings.install_uid, settings.install_gid, false))
        return EXIT_FAILURE;
    if (x->apply_default_context)
    {
        // last is a relative name, so restorecon resolves it against the directory that is current
        // after make_dir_parents. The relabelling must therefore stay behind that call, and it
        // needs the directory to exist.
        const char* last = last_component(dir);
        if (!restorecon(last, false, false) && !ignorable_ctx_err(errno))
            error(0, errno, _("failed to restore context for %s"), quoted(dir));
    }
    return EXIT_SUCCESS;
}

// Makes the missing ancestors of to, keeping the working directory when it
// must be.
bool mkancesdirs_safe_wd(const char* from, char* to, cp_options* x, bool always_save)
{
    // Making ancestors may change the working directory, which matters as long as a relative name
    // is still to be used. /src/a to /dst/b needs no saving, but a to /dst/b does. always_save is
    // for a caller that has more names to come.
    bool save_working_directory = always_save || !(from[0] == '/' && to[0] == '/');
    savewd wd;
    savewd_init(&wd);
    if (!save_working_directory)
        savewd_finish(&wd);
    int status = EXIT_SUCCESS;
    if (mkancesdirs(to, &wd, make_ancestor, x) == -1)
    {
        error(0, errno, _("cannot create directory %s"), quoted(to));
        status = EXIT_FAILURE;
    }
    if (save_working_directory)
    {
        // Zero means restored, a negative result is reported below, and a positive one returns
        // false without a message from here. errno is copied at once because savewd_finish may
        // change it before the message is printed.
        int restore_result = savewd_restore(&wd, status);
        int restore_errno = errno;
        savewd_finish(&wd);
        // If mkancesdirs failed, its error is already printed, so a failed restore is not reported
        // on top of it.
        if (status != EXIT_SUCCESS || restore_result > 0)
            return false;
        if (restore_result < 0)
        {
            error(0, restore_errno, _("cannot create directory %s"), quoted(to));
            return false;
        }
    }
    return status == EXIT_SUCCESS;
}

// The engine's defaults go in first and are then partly overridden, so the order matters. main
// must call this before its option loop, which writes verbose, keep_source_times and the context
// fields into the same record.
void cp_option_init(cp_options* x)
{
    cp_options_default(x);
    x->copy_contents = true;
    x->link_following = DEREF_ALWAYS;
    x->overwrite_answer = I_UNSPECIFIED;
    x->backup_type = no_backups;
    x->sparse_mode = SPARSE_AUTO;
    // The mode asked of the copy engine is 0600, open to the owner alone. change_attributes later
    // sets the wanted owner and then the final mode.
    x->creation_mode = S_IRUSR | S_IWUSR;
    x->use_creation_mode = true;
    x->special_as_regular = true;
    x->remove_before_create = true;
    x->is_install = true;
    x->reflink_mode = REFLINK_NEVER;
}

// The id named by text: a name in the database, else a number.
bool lookup_id(const char* text, bool user, uint32_t* id)
{
    // The name is tried first, so a user called 1000 wins over the number 1000. The entry found
    // lies in the library's own storage, hence the id is copied out at once. On failure *id keeps
    // its old value.
    if (user)
    {
        struct passwd* pw = getpwnam(text);
        endpwent();
        if (pw)
        {
            *id = pw->pw_uid;
            return true;
        }
    }
    else
    {
        struct group* gr = getgrnam(text);
        endgrent();
        if (gr)
        {
            *id = gr->gr_gid;
            return true;
        }
    }
    uint32_t value;
    // Base 0 takes the base from the prefix: 100 is decimal, 0x64 is the same id in hexadecimal,
    // and 010 is octal and means 8.
    if (xstrtoul(text, nullptr, 0, &value, "") != LONGINT_OK)
        return false;
    *id = value;
    return true;
}

// Runs after the option loop and before the first file is touched, so an unknown name ends the
// program before anything is installed. Without -o or -g the id stays UINT32_MAX, which
// change_attributes treats as no change.
void get_ids()
{
    if (settings.owner_text && !lookup_id(settings.owner_text, true, &settings.install_uid))
        error(EXIT_FAILURE, 0, _("invalid user %s"), quote(settings.owner_text));
    if (settings.group_text && !lookup_id(settings.group_text, false, &settings.install_gid))
        error(EXIT_FAILURE, 0, _("invalid group %s"), quote(settings.group_text));
}

// Decides whether the last operand is a directory to install into. A missing name is accepted,
// since it may be the file to create; any other stat failure ends the program. On return
// *error_number is therefore 0 or ENOENT.
bool target_directory_operand(const char* file, int* error_number)
{
    size_t length = strlen(file);
    bool looks_like_a_dir = length == 0 || file[length - 1] == '/';
    struct stat st;
    int err = stat(file, &st) == 0 ? 0 : errno;
    bool is_a_dir = !err && S_ISDIR(st.st_mode);
    if (err && err != ENOENT)
        error(EXIT_FAILURE, err, _("failed to access %s"), quoted(file));
    // Comparing the two bools is true only when the name has to be a directory and is not one. A
    // missing out/ gives 0 < 1 and is fatal, a missing out gives 0 < 0 and passes, and an existing
    // directory gives 1 and passes with or without the slash.
    if (is_a_dir < looks_like_a_dir)
        error(EXIT_FAILURE, err, _("target %s is not a directory"), quoted(file));
    *error_number = err;
    return is_a_dir;
}

// Each source goes to target_dir joined with the source's last component, so src/a into out/bin
// becomes out/bin/a. One failed file makes the final status EXIT_FAILURE, but the loop goes on
// with the others.
int install_into_directory(int n_files, char** files, const char* target_dir, bool mkdir_and_install, cp_options* x)
{
    int status = EXIT_SUCCESS;
    dest_info_init(x);
    for (int i = 0; i < n_files; i++)
    {
        char* dest = file_name_concat(target_dir, last_component(files[i]), nullptr);
        bool ok = true;
        // All files share the target directory, so its ancestors are made once, for the first
        // file. The working directory is kept even when both names are absolute, because the next
        // source may be relative. If this step fails the first file is not copied, but the rest
        // are still tried.
        if (i == 0 && mkdir_and_install)
            ok = mkancesdirs_safe_wd(files[i], dest, x, true);
        if (!ok || !install_file_in_file(files[i], dest, x))
            status = EXIT_FAILURE;
        free(dest);
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // is_selinux_enabled can answer -1 on error, which becomes 0 here. set_path_default_context
    // works only when the value is exactly 1.
    settings.selinux_on = is_selinux_enabled() > 0 ? 1 : 0;
    initialize_program(argv[0]);
    argmatch_usage = usage;
    atexit(close_stdin);

    cp_options& x = options_record;
    cp_option_init(&x);
    // The modes this program passes on must arrive unchanged. With an inherited umask of 027, for
    // example, the 0755 for ancestors would end as 0750.
    umask(0);

    const char* target_dir = nullptr;
    bool no_target_dir = false;
    bool create_leading = false;
    bool backup_requested = false;
    const char* suffix_text = nullptr;
    const char* control_text = nullptr;
    const char* mode_text = nullptr;
    const char* context_text = nullptr;
    bool strip_command_given = false;

    int c;
    // Options may come in any order, so conflicts that depend on the whole command line are
    // checked after the loop.
    while ((c = getopt_long(argc, argv, "bcCsDdg:m:o:pPt:TvS:Z", long_options, nullptr)) != -1)
    {
        switch (c)
        {
        case 'b':
            backup_requested = true;
            // Only --backup=CONTROL sets optarg. A plain -b that follows it keeps the earlier
            // CONTROL.
            if (optarg)
                control_text = optarg;
            break;
        case 'c':
            break;
        case 'C':
            settings.compare_first = true;
            break;
        case 's':
            settings.strip_requested = true;
            // An ignored SIGCHLD is inherited through exec, and waitpid could then get no status
            // for the strip child and would report failure. The default action keeps that status
            // available.
            signal(SIGCHLD, SIG_DFL);
            break;
        case STRIP_PROGRAM_OPTION:
            settings.strip_command = xstrdup(optarg);
            strip_command_given = true;
            break;
        case 'd':
            settings.make_directories = true;
            break;
        case 'D':
            create_leading = true;
            break;
        case 'g':
            settings.group_text = optarg;
            break;
        case 'm':
            mode_text = optarg;
            break;
        case 'o':
            settings.owner_text = optarg;
            break;
        case 'p':
            x.keep_source_times = true;
            break;
        case 'S':
            // A suffix asks for backups by itself, without -b.
            backup_requested = true;
            suffix_text = optarg;
            break;
        case 't':
            if (target_dir)
                error(EXIT_FAILURE, 0, _("multiple target directories specified"));
            target_dir = optarg;
            break;
        case 'T':
            no_target_dir = true;
            break;
        case 'v':
            x.verbose = true;
            break;
        case 'P':
            fprintf(stderr, "%s: warning: option '-P' is deprecated, please use '--preserve-context' instead\n",
                    argv[0]);
            [[fallthrough]];
        case PRESERVE_CONTEXT_OPTION:
            // Without SELinux the option is warned about and then dropped, so keep_source_context
            // stays false and no later step tries to read contexts for it.
            if (!settings.selinux_on)
            {
                error(0, 0, _("WARNING: ignoring --preserve-context; this kernel is not SELinux-enabled"));
                break;
            }
            // Catches -Z given before this option. The reverse order, and --context=CTX in either
            // order, is caught after the loop.
            if (x.apply_default_context)
            {
                fprintf(stderr, "%s: cannot force target context and preserve it\n", argv[0]);
                exit(EXIT_FAILURE);
            }
            x.keep_source_context = true;
            // Otherwise change_attributes would replace the preserved context with the policy's
            // default for the path.
            settings.apply_path_context = false;
            break;
        case 'Z':
            if (!settings.selinux_on)
            {
                // A bare -Z is dropped silently, but a context named by the user gets a warning
                // that it will not be applied.
                if (optarg)
                    error(0, 0, _("warning: ignoring --context; it requires an SELinux-enabled kernel"));
                break;
            }
            // The context is chosen at creation, per path for a bare -Z or once for CTX, so the
            // relabelling by path at the end of change_attributes is turned off in both cases.
            settings.apply_path_context = false;
            if (optarg)
                context_text = optarg;
            else
                x.apply_default_context = true;
            break;
        case HELP_OPTION:
            usage(EXIT_SUCCESS);
        case VERSION_OPTION:
            version_etc(stdout, kProgramName, version_etc_package, version_etc_version,
                        static_cast<const char*>(nullptr));
            exit(EXIT_SUCCESS);
        default:
            usage(EXIT_FAILURE);
        }
    }

    if (settings.make_directories && settings.strip_requested)
        error(EXIT_FAILURE, 0, _("the strip option may not be used when installing a directory"));
    if (settings.make_directories && target_dir)
        error(EXIT_FAILURE, 0, _("target directory not allowed when installing a directory"));
    if (target_dir && !settings.make_directories)
    {
        struct stat st;
        // errno is looked at only after a failed stat. -D excuses ENOENT alone; a target that
        // exists but is not a directory is still fatal, since -D cannot make it.
        bool stat_success = stat(target_dir, &st) == 0;
        // With -D a missing target is made later.
        if (!stat_success && !(create_leading && errno == ENOENT))
            error(EXIT_FAILURE, errno, _("failed to access %s"), quoted(target_dir));
        if (stat_success && !S_ISDIR(st.st_mode))
            error(EXIT_FAILURE, 0, _("target %s is not a directory"), quoted(target_dir));
    }

    // control_text may be null here, as after a plain -b, and xget_version then settles the method
    // itself. Without a request for backups it is not called at all.
    x.backup_type = backup_requested ? xget_version(_("backup type"), control_text) : no_backups;
    set_simple_backup_suffix(suffix_text);

    if (x.keep_source_context && (x.apply_default_context || context_text))
        error(EXIT_FAILURE, 0, _("cannot set target context and preserve it"));
    // From here on the kernel gives this context to new files of the process, so the call waits
    // until the conflict check above has passed.
    if (context_text && setfscreatecon(context_text) < 0)
        error(EXIT_FAILURE, errno, _("failed to set default file creation context to %s"), quote(context_text));

    int n_files = argc - optind;
    char** file = argv + optind;
    // The negated condition counts as 1 or 0. Without -d or -t it is 1, so zero or one operand is
    // too few, as a source and a destination are needed. With either option it is 0, and one
    // operand is enough.
    if (n_files <= !(settings.make_directories || target_dir))
    {
        if (n_files <= 0)
            error(0, 0, _("missing file operand"));
        else
            error(0, 0, _("missing destination file operand after %s"), quoted(file[0]));
        usage(EXIT_FAILURE);
    }
    // With -T the second operand is taken as a plain file name, so it is not tested for being a
    // directory and target_dir stays null.
    if (no_target_dir)
    {
        if (target_dir)
            error(EXIT_FAILURE, 0, _("cannot combine --target-directory (-t) and --no-target-directory (-T)"));
        if (n_files > 2)
        {
            error(0, 0, _("extra operand %s"), quoted(file[2]));
            usage(EXIT_FAILURE);
        }
    }
    else if (!(settings.make_directories || target_dir))
    {
        int err;
        if (target_directory_operand(file[n_files - 1], &err))
        {
            // The target is taken off the count, so that only sources remain. With a b dir,
            // n_files goes from 3 to 2 and target_dir is file[2].
            target_dir = file[--n_files];
        }
        else if (n_files > 2)
        {
            // Two operands may name a source and a file to create, but three or more make sense
            // only with a directory at the end.
            error(EXIT_FAILURE, 0, _("target %s is not a directory"), quoted(file[n_files - 1]));
        }
    }

    if (mode_text)
    {
        mode_change* change = mode_compile(mode_text);
        if (!change)
            error(EXIT_FAILURE, 0, _("invalid mode %s"), quote(mode_text));
        // The change is applied to mode 0 without a umask, so a symbolic mode builds from nothing:
        // u+rw gives 0600, not 0755 with something added. Files and directories are worked out
        // apart because X differs between them: a=rX gives 0444 for a file and 0555 for a
        // directory. Without -m the defaults in settings stay.
        settings.file_mode = mode_adjust(0, false, 0, change, nullptr);
        settings.directory_mode = mode_adjust(0, true, 0, change, &settings.directory_mode_bits);
        free(change);
    }
    if (strip_command_given && !settings.strip_requested)
        error(0, 0, _("WARNING: ignoring --strip-program option as -s option was not specified"));
    if (settings.compare_first && x.keep_source_times)
    {
        error(0, 0, _("options --compare (-C) and --preserve-timestamps are mutually exclusive"));
        usage(EXIT_FAILURE);
    }
    // -C compares source and destination byte for byte, and a stripped destination would normally
    // differ from its unstripped source each time.
    if (settings.compare_first && settings.strip_requested)
    {
        error(0, 0, _("options --compare (-C) and --strip are mutually exclusive"));
        usage(EXIT_FAILURE);
    }
    // Needs the final file_mode, so it must follow the -m handling. With -m 4755 this is only a
    // warning; install_file_in_file makes the same test and copies without comparing.
    if (settings.compare_first && (settings.file_mode & (S_ISUID | S_ISGID | S_ISVTX)))
        error(0, 0, _("the --compare (-C) option is ignored when you specify a mode with non-permission bits"));

    get_ids();

    // The result is already an exit status. Nothing below runs for -d, so the copy path can count
    // on operands being files to install.
    if (settings.make_directories)
        return savewd_process_files(n_files, file, process_dir, &x);

    hash_init();
    if (!target_dir)
    {
        // Without a target directory there are exactly two operands here, as fewer or more were
        // refused above. If -D cannot make the ancestors, the copy is skipped. No other names
        // follow, so two absolute names can do without saving the working directory.
        bool ok = (!create_leading || mkancesdirs_safe_wd(file[0], file[1], &x, false)) &&
                  install_file_in_file(file[0], file[1], &x);
        return ok ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    return install_into_directory(n_files, file, target_dir, create_leading, &x);
}
