// A text as a file open for reading, for the tests that read tables in process.
#ifndef TESTS_MEMFILE_H
#define TESTS_MEMFILE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// The text as a file open for reading, or null (the test has failed then). The text must
// outlive the file.
inline FILE *memfile(const std::string &text)
{
    FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
    if (f == nullptr)
        ADD_FAILURE() << "fmemopen failed";
    return f;
}

#endif
