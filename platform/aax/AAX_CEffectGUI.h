// The base of an instance's GUI object (created through procedure 1): the
// host gives it the instance's effect-parameters object and, while the editor
// is shown, the view container it draws into.
#pragma once

class AAX_CEffectParameters;
class AAX_IViewContainer;

class AAX_CEffectGUI
{
public:
    AAX_CEffectGUI() = default;
    virtual ~AAX_CEffectGUI() = default;

    AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

    // The host, once after creating the object.
    void Initialize(AAX_CEffectParameters* parameters) { mEffectParameters = parameters; }
    // The host, when it shows the editor (a container) or takes it away (null).
    void SetViewContainer(AAX_IViewContainer* container) { mViewContainer = container; }

    AAX_CEffectParameters* GetEffectParameters() const { return mEffectParameters; }
    AAX_IViewContainer* GetViewContainer() const { return mViewContainer; }

private:
    AAX_CEffectParameters* mEffectParameters = nullptr;
    AAX_IViewContainer* mViewContainer = nullptr;
};
