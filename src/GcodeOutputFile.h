#ifndef GCODE_OUTPUT_FILE_H
#define GCODE_OUTPUT_FILE_H

#include <fstream>
#include <ios>
#include <string>

namespace lamira
{

/*
 * The file that "-o" names. A regular file (or one that does not exist yet) is written under a
 * temporary name beside it and only renamed to its own name when the job ends well, with the
 * provisional header replaced by the one holding the job's totals; until then an older file of that
 * name stays as it was. Anything else (a device, a pipe) is written to directly.
 * Every failure is reported as a message naming the file and the system's reason.
 */
class GcodeOutputFile
{
  public:
    GcodeOutputFile() = default;
    GcodeOutputFile(const GcodeOutputFile&) = delete;
    GcodeOutputFile& operator=(const GcodeOutputFile&) = delete;
    /// Removes the temporary file of a job that did not end well.
    ~GcodeOutputFile();

    /// Starts writing the G-code meant for name. False with error set when it cannot be opened.
    bool open(const std::string& name, std::string& error);

    bool isOpen() const;

    /// Where the G-code goes; valid while isOpen().
    std::ostream& stream();

    /// Notes that the length bytes written from begin on are the provisional header, to be replaced
    /// when the job ends; a negative begin: there is none.
    void markHeader(std::streamoff begin, std::streamoff length);

    /// Ends the file: with final_header not null the marked header is replaced by it (only in a file
    /// written under a temporary name). False with error set when anything could not be written; the
    /// temporary file is then removed and an older file of the name is left untouched.
    bool commit(const std::string* final_header, std::string& error);

  private:
    std::string final_name;     //!< the name the job's G-code ends up under
    std::string temporary_name; //!< empty when written directly to final_name
    std::ofstream body;         //!< the G-code as the job writes it
    std::streamoff header_begin = -1;
    std::streamoff header_length = 0;

    bool openDirect(const std::string& name, std::string& error);
    bool assemble(const std::string& final_header, std::string& error);
    bool rename(const std::string& from, std::string& error);
    void discard();
};

} // namespace lamira

#endif // GCODE_OUTPUT_FILE_H
