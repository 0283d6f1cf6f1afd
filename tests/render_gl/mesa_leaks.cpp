// Mesa keeps memory it never frees: OSMesa a few hundred bytes from its first context, llvmpipe's
// driver the objects its worker threads still hold when the process ends. The leak checker is
// told here, in the suite's own binary, rather than through the environment.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libOSMesa.so\nleak:swrast_dri.so\nleak:libLLVM\n";
}
