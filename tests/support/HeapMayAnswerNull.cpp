// Linked into test programs whose children run out of memory on purpose: an allocation the sanitizer's heap cannot
// make answers null, as the C library's malloc does, rather than ending the process, and the tracked allocator turns
// the null into its failure.
#if defined(__SANITIZE_ADDRESS__)
#define KT_HEAP_OF_THE_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KT_HEAP_OF_THE_SANITIZER 1
#endif
#endif
#ifdef KT_HEAP_OF_THE_SANITIZER
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
