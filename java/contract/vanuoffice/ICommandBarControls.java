package vanuoffice;

/**
 * A bar's controls collection as the Java application hands it to Vanu.dll (the result type
 * of {@code vuradizode.ICommandBar.getControls}). The library wraps it in a
 * CommandBarControls automation object and calls it through
 * {@link vuradizode.ICommandBarControls}, which this interface extends so that every
 * collection an implementation returns is one the library can call. It adds nothing of its
 * own.
 */
public interface ICommandBarControls extends vuradizode.ICommandBarControls {}
