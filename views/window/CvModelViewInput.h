// What the Model view takes from the program's document: the box of a model object that
// the engine wants shown in the model drawing. The program's document hands it over when a
// Model view is open; the views cannot name the program's document, so they meet here.
#pragma once

class CjeVisualObject;

class CvModelViewInput {
public:
    virtual ~CvModelViewInput() = default;
    virtual void ReceiveVisual(CjeVisualObject* visual) = 0;
};
