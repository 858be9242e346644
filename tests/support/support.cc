// The shared helpers of the tests (fakes of the console and the files, the reference reader)
// live beside this file; this one keeps the library whole when it has no other sources.
