// libvarrow.so copied into a scratch program folder and opened from there on
// its own (RTLD_LOCAL), so that the parameter files it reads are that
// folder's; with the two conversion exports the tests call. The library
// stays mapped until the process ends.
#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>

using ConvertHexFn = int32_t (*)(int32_t, const char*, const char*, const char*, intptr_t);
using ConvertSendFn = int32_t (*)(int32_t, const char*, const char*, const char*, const char*, intptr_t);

struct PrivateVarrow {
    void* handle = nullptr;
    ConvertHexFn toEdf = nullptr;
    ConvertSendFn toSend = nullptr;
};

// The library of the build (binDir) copied into dir and opened there; the
// parameter files dir needs are the caller's to put in place.
inline void OpenPrivateVarrow(const QString& binDir, const QString& dir, PrivateVarrow& out)
{
    ASSERT_TRUE(QFile::copy(binDir + "/libvarrow.so", dir + "/libvarrow.so"));
    out.handle = dlopen((dir + "/libvarrow.so").toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(out.handle, nullptr) << dlerror();
    out.toEdf = reinterpret_cast<ConvertHexFn>(dlsym(out.handle, "ecr_Convert_Hex_Preset"));
    out.toSend = reinterpret_cast<ConvertSendFn>(dlsym(out.handle, "ecr_Convert_Preset_SendData"));
    ASSERT_NE(out.toEdf, nullptr);
    ASSERT_NE(out.toSend, nullptr);
}
