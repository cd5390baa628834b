#pragma once
// The page helper that fails on purpose, for the tests only: webpane-parse-faults (in tests-bin,
// built from the helper's sources with its fault switch) started in place of the helper beside
// the program while the object lives, with SONNWACHT_TEST_PARSE_FAULT set to the fault asked
// for ("abort", "hang", "spin", "memory", "garbage", "exit"; empty: none).

#include "PageReader.h"

#include <cstdlib>
#include <string>

class FaultyHelper {
public:
    static constexpr const char* kVariable = "SONNWACHT_TEST_PARSE_FAULT";

    explicit FaultyHelper(const std::string& fault = {})
    {
        PageReader::setHelperProgram(SW_FAULTY_HELPER);
        setFault(fault);
    }
    ~FaultyHelper()
    {
        ::unsetenv(kVariable);
        PageReader::setHelperProgram({});
    }
    FaultyHelper(const FaultyHelper&) = delete;
    FaultyHelper& operator=(const FaultyHelper&) = delete;

    static void setFault(const std::string& fault)
    {
        if (fault.empty())
            ::unsetenv(kVariable);
        else
            ::setenv(kVariable, fault.c_str(), 1);
    }
};
