// The condition utility's evaluator on any operand list: the input's bytes split at each zero byte.
// The evaluator is built with its exit and atexit renamed (see CMakeLists.txt), so that every run
// returns here.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int test_main(int argc, char** argv);

namespace
{

std::jmp_buf evaluator_exit;

} // namespace

extern "C" [[noreturn]] void lamira_fuzz_exit(int status)
{
    std::longjmp(evaluator_exit, status + 1);
}

extern "C" int lamira_fuzz_atexit(void (*)())
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static char program[] = "test";
    std::vector<std::string> operands(1);
    for (size_t index = 0; index < size; index++)
    {
        if (data[index] == 0)
        {
            operands.emplace_back();
        }
        else
        {
            operands.back().push_back(static_cast<char>(data[index]));
        }
    }
    std::vector<char*> argv = {program};
    for (std::string& operand : operands)
    {
        argv.push_back(&operand[0]);
    }
    argv.push_back(nullptr);
    if (setjmp(evaluator_exit) == 0)
    {
        test_main(static_cast<int>(argv.size() - 1), argv.data());
    }
    return 0;
}
