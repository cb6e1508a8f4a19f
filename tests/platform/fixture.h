// What the platform tests share: a headless host, and a window class whose
// procedure writes down every message and can be told how to answer.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "host/headless/headless.h"
#include "platform/probe.h"
#include "platform/win16.h"

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};

class PlatformTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    PlatformTest() : host_({.width = kWidth, .height = kHeight}) { current_ = this; }
    ~PlatformTest() override { current_ = nullptr; }

    void SetUp() override
    {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &PlatformTest::Proc;
        wc.hInstance = kInstance;
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "Logger";
        ASSERT_NE(RegisterClass(&wc), 0);
    }

    // Creates a logging window; the log starts empty afterwards unless kept.
    HWND make(DWORD style, int x, int y, int w, int h, DWORD exstyle = 0, HWND parent = 0, bool keep_log = false)
    {
        HWND hwnd = CreateWindowEx(exstyle, "Logger", "", style, x, y, w, h, parent, 0, kInstance, nullptr);
        if (!keep_log) log_.clear();
        return hwnd;
    }

    // Messages of one kind in the log, in order.
    std::vector<Logged> of(UINT msg) const
    {
        std::vector<Logged> out;
        for (const Logged& l : log_)
            if (l.msg == msg) out.push_back(l);
        return out;
    }

    std::vector<UINT> msgs(HWND hwnd = 0) const
    {
        std::vector<UINT> out;
        for (const Logged& l : log_)
            if (!hwnd || l.hwnd == hwnd) out.push_back(l.msg);
        return out;
    }

    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        PlatformTest* t = current_;
        t->log_.push_back({h, m, w, l});
        if (t->answer_)
            if (std::optional<LRESULT> r = t->answer_(h, m, w, l)) return *r;
        return DefWindowProc(h, m, w, l);
    }

    static constexpr HINSTANCE kInstance = 0;  // the class is the instance's; no module is needed for it
    HeadlessHost host_;
    std::vector<Logged> log_;
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer_;
    static inline PlatformTest* current_ = nullptr;
};
