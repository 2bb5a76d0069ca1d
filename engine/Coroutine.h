#pragma once
// The C++20 coroutine library under one name. The web build's standard library (emcc's libc++)
// still keeps it in <experimental/coroutine>; its compiler finds the traits there by itself,
// and the handle and awaitables the routines use are brought into std here.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
