// The document parts the program makes in place of the engine document's neutral stand-ins:
// the analysis and acquisition libraries' parts and the Table part. Start-up, the sample
// maker and the tools that read the program's documents all take them from here, so that a
// document is read and written with the same parts wherever it is opened.
#pragma once

struct CjeDocPartCreators;

void AddProgramDocumentParts(CjeDocPartCreators& creators);
