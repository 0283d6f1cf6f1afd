// Mesa keeps memory it never frees: OSMesa a few hundred bytes from its first context, llvmpipe's
// driver the objects its worker threads still hold when the process ends. Every program that links
// the GL back end tells the leak checker of sanitised builds so, rather than each its environment.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libOSMesa.so\nleak:swrast_dri.so\nleak:libLLVM\n";
}
